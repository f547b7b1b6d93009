# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The sources that the release and the packages are built from, and the
# tarballs made of them (sourced by tools/release.sh, tools/build-deb.sh and
# the checks):
#   source_files DIR         the files, each ended by a NUL, relative to DIR:
#                            in a git checkout of its own, git's files,
#                            committed or new but not ignored; elsewhere (the
#                            sources unpacked from a tarball, a copy) every
#                            file but the build folders and .git
#   copy_sources DIR COPY    copies them into the folder COPY
#   source_changes DIR       what git shows as changed or new (ignored files
#                            aside), one file a line; nothing for a clean
#                            checkout; status 1 outside a git checkout
#   package_sources DIR COPY
#                            the copy that the Debian packages are built
#                            from: the maintainer named in debian/control
#                            is VORKA_MAINTAINER where that is set
#   orig_tarball DIR VERSION FOLDER
#                            the upstream tarball of the Debian source
#                            package, FOLDER/vorka_VERSION.orig.tar.gz: the
#                            sources in vorka-VERSION/, less debian/, which
#                            the source package's .debian.tar.xz brings:
#                            Debian's packaging is Debian's part, not part
#                            of the upstream release that others build from
#   reproducible_zip PARENT NAME ZIP    the same as a .zip (below)
#   reproducible_tarball PARENT NAME TARBALL
#                            PARENT/NAME and everything in it as a .tar.gz:
#                            names sorted, every date SOURCE_DATE_EPOCH,
#                            owner 0:0, modes 755 for folders and programs,
#                            644 for the rest, gzip without name or date:
#                            the same bytes wherever and whenever it is made
# A checkout inside another checkout's folders (a copy in its build folder,
# say) is not a checkout of its own: its files are taken as files.

in_own_checkout() {
  [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$1" && pwd -P)" ]
}

source_files() {
  local dir=$1 file
  if in_own_checkout "$dir"; then
    # git's list holds files deleted from the work tree until committed.
    git -C "$dir" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        if [ -e "$dir/$file" ] || [ -L "$dir/$file" ]; then printf '%s\0' "$file"; fi
      done
  else
    (cd "$dir" && find . \( -path './build*' -o -path ./dist -o -path ./dist-builds -o -path ./.git \) \
      -prune -o \( -type f -o -type l \) -printf '%P\0')
  fi
}

copy_sources() {
  mkdir -p "$2" &&
    source_files "$1" | (cd "$1" && xargs -0 -r cp -P --parents -t "$(realpath -- "$2")")
}

source_changes() {
  in_own_checkout "$1" || return 1
  git -C "$1" status --porcelain --untracked-files=all | sed 's/^...//'
}

package_sources() {
  local dir=$1 copy=$2
  copy_sources "$dir" "$copy" || return 1
  if [ -n "${VORKA_MAINTAINER:-}" ]; then
    case $VORKA_MAINTAINER in
      *'<'*@*'>') ;;
      *) echo "VORKA_MAINTAINER is not of the form 'Name <address>': $VORKA_MAINTAINER" >&2; return 1 ;;
    esac
    awk -v maintainer="$VORKA_MAINTAINER" \
      '/^Maintainer:/ && !done { print "Maintainer: " maintainer; done = 1; next } { print }' \
      "$dir/debian/control" >"$copy/debian/control" || return 1
  fi
}

# reproducible_zip PARENT NAME ZIP: PARENT/NAME and everything in it but
# dot files as a .zip, alike: names sorted, every date SOURCE_DATE_EPOCH
# (1980 at the earliest, as zip dates go), modes 644 and 755.
reproducible_zip() {
  python3 - "$@" <<'PY'
import os, sys, time, zipfile
parent, name, path = sys.argv[1:4]
when = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
files = []
for folder, subfolders, names in os.walk(os.path.join(parent, name)):
    subfolders[:] = sorted(d for d in subfolders if not d.startswith("."))
    files += [os.path.join(folder, n) for n in names if not n.startswith(".")]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for file in sorted(files):
        entry = zipfile.ZipInfo(os.path.relpath(file, parent).replace(os.sep, "/"), when)
        entry.external_attr = (0o100755 if os.access(file, os.X_OK) else 0o100644) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(file, "rb") as content:
            archive.writestr(entry, content.read(), compresslevel=9)
PY
}

reproducible_tarball() {
  local parent=$1 name=$2 tarball=$3
  tar -C "$parent" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --mode=u+rw,go-w,a+rX -cf - -- "$name" | gzip -9 -n >"$tarball"
}

orig_tarball() {
  local dir=$1 version=$2 folder=$3 staged
  staged=$(mktemp -d "$folder/orig-XXXXXX") || return 1
  copy_sources "$dir" "$staged/vorka-$version" &&
    rm -rf "$staged/vorka-$version/debian" &&
    reproducible_tarball "$staged" "vorka-$version" "$folder/vorka_$version.orig.tar.gz"
  local status=$?
  rm -rf "$staged"
  return "$status"
}
