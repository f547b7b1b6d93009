// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// A character-by-character model of the console line output, to hold the
// real operations against: put each byte, wrap at the end of a row, put the
// scroll off while the last row is full, scroll when a byte has to go below
// it. It also counts the console calls the real operations should make.
#ifndef VORKA_TESTS_CONSOLE_MODEL_H_
#define VORKA_TESTS_CONSOLE_MODEL_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "fake_winapi.h"

struct ConsoleModel {
  static constexpr WORD kTextAttribute = 7;
  static constexpr int kMaxSegment = 255;

  int columns;
  int rows;
  std::vector<fake::Cell> cells;
  int x;
  int y;
  bool scroll_pending = false;
  int scrolls = 0;
  int writes = 0;
  int screen_queries = 0;
  int cursor_moves = 0;

  // A screen of the given size, every cell `fill`, the cursor at (x, y).
  ConsoleModel(int columns_, int rows_, fake::Cell fill, int x_, int y_)
      : columns(columns_),
        rows(rows_),
        cells(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), fill),
        x(x_),
        y(y_) {}

  fake::Cell& At(int cx, int cy) {
    return cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(cx)];
  }

  // Rows 1 to R-1 move up one and the last row becomes blank. A screen of
  // one row has no rows below the top: the scroll rectangle is empty and
  // nothing changes.
  void Scroll() {
    ++scrolls;
    ++screen_queries;
    if (rows == 1) return;
    for (int cy = 1; cy < rows; ++cy)
      for (int cx = 0; cx < columns; ++cx) At(cx, cy - 1) = At(cx, cy);
    for (int cx = 0; cx < columns; ++cx) At(cx, rows - 1) = fake::Cell{' ', kTextAttribute};
  }

  void Print(std::string_view text) {
    if (text.empty()) return;
    ++screen_queries;
    ++cursor_moves;
    int segment_length = 0;
    for (char byte : text) {
      if (scroll_pending) {
        scroll_pending = false;
        Scroll();
      }
      if (segment_length == 0) ++writes;
      At(x, y) = fake::Cell{byte, kTextAttribute};
      ++x;
      if (++segment_length == kMaxSegment) segment_length = 0;
      if (x == columns) {
        segment_length = 0;
        x = 0;
        if (y + 1 == rows)
          scroll_pending = true;
        else
          ++y;
      }
    }
  }

  void NewLine() {
    ++screen_queries;
    ++cursor_moves;
    x = 0;
    if (y + 1 < rows) {
      ++y;
    } else {
      if (scroll_pending) Scroll();
      Scroll();
    }
    scroll_pending = false;
  }
};

#endif  // VORKA_TESTS_CONSOLE_MODEL_H_
