// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console line output on the in-memory screen against a plain model that
// places one character at a time. The input picks a screen size (up to 300
// columns, so that rows wider than one 255-cell write occur), a start
// cursor inside it, and a sequence of prints and line ends. After every
// operation the screen's cells and cursor must equal the model's, no
// request may reach outside the buffer, and no write may exceed 255 cells.
//
// Input layout: two bytes of columns, one of rows, two of the cursor, then
// operations: a byte whose low two bits are 0 ends the line; otherwise it
// prints a text whose length comes from the byte (1: up to 63 bytes, 2: up
// to 1008, 3: the next two bytes, up to 8191) and whose bytes follow.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console_model.h"
#include "fake_winapi.h"
#include "fuzz_check.h"
#include "program_state.h"

namespace {

constexpr int kMaxColumns = 300;
constexpr int kMaxRows = 12;
// The screen starts filled with this, so that untouched cells are told
// apart from written ones and from the blank rows that scrolls bring in.
constexpr char kUntouched = '.';
constexpr WORD kUntouchedAttribute = 0x1F;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool Done() const { return at >= size; }
  unsigned Byte() { return at < size ? data[at++] : 0; }
  std::string_view Bytes(std::size_t count) {
    const std::size_t available = at < size ? size - at : 0;
    const std::size_t taken = count < available ? count : available;
    const std::string_view bytes(reinterpret_cast<const char*>(data + at), taken);
    at += taken;
    return bytes;
  }
};

void Compare(ConsoleModel& model, std::size_t operation) {
  const COORD cursor = fake::Cursor();
  if (cursor.X < 0 || cursor.Y < 0 || cursor.X >= model.columns || cursor.Y >= model.rows) {
    FuzzFailure("operation %zu: cursor (%d, %d) outside the %dx%d buffer", operation, cursor.X,
                cursor.Y, model.columns, model.rows);
  }
  if (cursor.X != model.x || cursor.Y != model.y) {
    FuzzFailure("operation %zu: cursor (%d, %d), model (%d, %d) in %dx%d", operation, cursor.X,
                cursor.Y, model.x, model.y, model.columns, model.rows);
  }
  if (ScrollPending != model.scroll_pending) {
    FuzzFailure("operation %zu: ScrollPending %d, model %d", operation, ScrollPending,
                model.scroll_pending);
  }
  if (fake::OutOfBufferRequests() != 0) {
    FuzzFailure("operation %zu: %d requests reached outside the %dx%d buffer", operation,
                fake::OutOfBufferRequests(), model.columns, model.rows);
  }
  if (fake::WidestWrite() > ConsoleModel::kMaxSegment) {
    FuzzFailure("operation %zu: a write of %d cells", operation, fake::WidestWrite());
  }
  for (int y = 0; y < model.rows; ++y) {
    for (int x = 0; x < model.columns; ++x) {
      const fake::Cell screen = fake::CellAt(x, y);
      const fake::Cell expected = model.At(x, y);
      if (screen.ch != expected.ch || screen.attributes != expected.attributes) {
        FuzzFailure("operation %zu: cell (%d, %d) holds 0x%02X/%u, model 0x%02X/%u in %dx%d",
                    operation, x, y, static_cast<unsigned char>(screen.ch), screen.attributes,
                    static_cast<unsigned char>(expected.ch), expected.attributes, model.columns,
                    model.rows);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader input{data, size};
  const unsigned wide = input.Byte() | input.Byte() << 8;
  const int columns = 1 + static_cast<int>(wide % kMaxColumns);
  const int rows = 1 + static_cast<int>(input.Byte() % kMaxRows);
  const int start_x = static_cast<int>(input.Byte() % static_cast<unsigned>(columns));
  const int start_y = static_cast<int>(input.Byte() % static_cast<unsigned>(rows));

  fake::Reset(columns, rows);
  fake::FillScreen(kUntouched, kUntouchedAttribute);
  fake::SetCursor(start_x, start_y);
  ResetProgramState(fake::kStandardOutput);

  ConsoleModel model(columns, rows, fake::Cell{kUntouched, kUntouchedAttribute}, start_x, start_y);
  for (std::size_t operation = 1; !input.Done(); ++operation) {
    const unsigned code = input.Byte();
    if ((code & 3) == 0) {
      ConsoleNewLine();
      model.NewLine();
    } else {
      std::size_t length = code >> 2;
      if ((code & 3) == 2) length *= 16;
      if ((code & 3) == 3) length = (input.Byte() | input.Byte() << 8) % 8192;
      const std::string_view text = input.Bytes(length);
      ConsolePrint(text);
      model.Print(text);
    }
    Compare(model, operation);
    fake::ClearCalls();
  }
  return 0;
}
