# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Output folders of the build scripts (sourced by tools/release.sh and
# tools/build-deb.sh). A script empties its output folder before it writes,
# so it takes only a folder that cannot hold anything else of value:
#   claim_output_folder SCRIPT SOURCE_ROOT FOLDER
# prints FOLDER as an absolute path, made and empty, with a marker file in
# it that says this script family made it. FOLDER counts from the caller's
# current folder. Refused, with a message and status 2: the checkout itself
# or a folder that holds it, something that is not a folder, and an
# existing folder that is not empty and has no marker (it was not made by
# these scripts).
output_folder_marker=.vorka-output

claim_output_folder() {
  local script=$1 source_root folder entry
  source_root=$(realpath -- "$2") || return 2
  folder=$(realpath -m -- "$3") || return 2
  case "$source_root/" in
    "${folder%/}"/*)
      echo "$script: $folder holds the sources ($source_root); name a folder of its own" >&2
      return 2
      ;;
  esac
  if [ -e "$folder" ] && [ ! -d "$folder" ]; then
    echo "$script: $folder is not a folder" >&2
    return 2
  fi
  if [ -d "$folder" ] && [ ! -e "$folder/$output_folder_marker" ]; then
    for entry in "$folder"/* "$folder"/.[!.]* "$folder"/..?*; do
      if [ -e "$entry" ] || [ -L "$entry" ]; then
        echo "$script: $folder is not empty and was not made by this script; name a new or empty folder" >&2
        return 2
      fi
    done
  fi
  mkdir -p "$folder" || return 2
  # A folder of ours: what an earlier run left in it goes.
  find "$folder" -mindepth 1 -delete || return 2
  echo "made by $script: emptied by each run of the Vorka build scripts" >"$folder/$output_folder_marker"
  echo "$folder"
}
