#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Writes the release's software bill of materials, a CycloneDX 1.6 JSON
document: every artifact of DIST (as SHA256SUMS will list it, less the
build records and the signature) with its SHA-256, and in each program the
third-party parts it carries, as the linker's map of that very program
names them (the archive members and object files it took from other
packages), each with its Debian package, version and licence.

Usage: tools/make-sbom.py DIST BUILDS VERSION OUTPUT

BUILDS is the build folder of tools/release.sh, which holds each program's
map (vorka.map). The document is the same
for the same artifacts: its time is SOURCE_DATE_EPOCH, its serial number
made from the artifacts' checksums. -h, --help: this text.
"""

import base64
import datetime
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid

# The licence of the part of each Debian package that a program carries,
# where the package's copyright file speaks of more than that part: GCC's
# runtime (start files, libgcc) under its runtime exception, glibc's start
# files and static parts under the LGPL; elsewhere the licences that the
# package's machine-readable copyright file names.
LICENCES = [
    (r"^libgcc-\d+-dev|^gcc-\d+|^gcc-mingw-w64|^libgcc-s", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    (r"^libc6-dev", "LGPL-2.1-or-later"),
    (r"^musl-dev", "MIT"),
    (r"^mingw-w64-", "ZPL-2.1"),
]
# Debian's short names of licences and their SPDX identifiers.
SPDX_NAMES = {"BSD-2-clause": "BSD-2-Clause", "BSD-3-clause": "BSD-3-Clause", "Expat": "MIT",
              "public-domain": "LicenseRef-public-domain", "permissive": "LicenseRef-permissive"}
# An input file of a link in a map: an archive member or an object file of
# the system's, and the size of the section before it.
INPUT = re.compile(r"(?:0x)?([0-9a-f]+)\s+(/usr/[^\s():]+?\.(?:a|o|obj))(?:\(([^)\s]+)\))?")


def dpkg_query(package, fields):
    return subprocess.run(["dpkg-query", "-W", "-f", fields, package], capture_output=True,
                          text=True, check=True, timeout=60).stdout


def package_of(path, cache={}):
    if path not in cache:
        done = subprocess.run(["dpkg", "-S", os.path.realpath(path)], capture_output=True,
                              text=True, timeout=60, check=False)
        if done.returncode != 0:
            done = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True, timeout=60,
                                  check=False)
        # "package[:architecture]: path"
        cache[path] = done.stdout.split(": ", 1)[0].split(",")[0].strip() \
            if done.returncode == 0 else None
    return cache[path]


def licence_of(package):
    name = package.split(":")[0]
    for pattern, licence in LICENCES:
        if re.search(pattern, name):
            return licence
    copyright_file = "/usr/share/doc/%s/copyright" % name
    licences = []
    with open(copyright_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = re.match(r"^License:\s*(\S.*)$", line)
            if match:
                for part in re.split(r"\s+or\s+", match.group(1).strip(), flags=re.I):
                    part = SPDX_NAMES.get(part, part)
                    if part not in licences:
                        licences.append(part)
    if not licences:
        raise SystemExit("make-sbom.py: %s names no licence" % copyright_file)
    return " AND ".join(sorted(licences))


def carried_parts(map_file):
    """{Debian package: sorted file names} of what the program took from
    packages of the system, as its linker's map lays it out."""
    parts, laid_out = {}, False
    with open(map_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            # GNU ld lists what it discarded first; lld's maps are all layout.
            if line.startswith("Linker script and memory map") or line.lstrip().startswith("Addr"):
                laid_out = True
            if not laid_out:
                continue
            for size, path, member in INPUT.findall(line):
                if int(size, 16) == 0:
                    continue
                package = package_of(path)
                if package is None:
                    raise SystemExit("make-sbom.py: no Debian package holds %s (%s)" % (path, map_file))
                name = "%s(%s)" % (os.path.basename(path), member) if member \
                    else os.path.basename(path)
                parts.setdefault(package, set()).add(name)
    return {package: sorted(names) for package, names in parts.items()}


def describe(files):
    """The files taken, an archive of many members by their number."""
    archives = {}
    for name in files:
        archive, _, member = name.partition("(")
        archives.setdefault(archive, []).append(member.rstrip(")"))
    parts = []
    for archive, members in sorted(archives.items()):
        if members == [""]:
            parts.append(archive)
        elif len(members) <= 4:
            parts.append("%s (%s)" % (archive, ", ".join(members)))
        else:
            parts.append("%s (%d members)" % (archive, len(members)))
    return ", ".join(parts)


def debian_component(parent, package, files):
    version, source, architecture = dpkg_query(
        package, "${Version}\t${source:Package}\t${Architecture}").split("\t")
    name = package.split(":")[0]
    return {
        "type": "library",
        "bom-ref": "%s/%s" % (parent, name),
        "name": name,
        "version": version,
        "description": "from the Debian package %s (source %s): %s" % (name, source,
                                                                          describe(files)),
        "licenses": [{"expression": licence_of(package)}],
        "purl": "pkg:deb/debian/%s@%s?arch=%s" % (name, version, architecture),
    }


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def main():
    if len(sys.argv) != 5 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(sys.argv) == 2 else 2
    dist, builds, version, output = sys.argv[1:]
    release = version
    # The maps of the programs, by the artifacts that carry them.
    maps = {}
    for cpu in ("x86_64", "aarch64"):
        maps["-Linux-%s" % cpu] = maps["-%s-linux-musl.tar.gz" % cpu] = \
            os.path.join(builds, "linux-musl-%s" % cpu, "vorka.map")
    for cpu in ("i686", "x86_64"):
        maps["-Windows-%s.zip" % cpu] = os.path.join(builds, "windows-%s" % cpu, "vorka.map")
    for architecture in ("amd64", "arm64"):
        found = glob.glob(os.path.join(builds, "deb-%s" % architecture, "vorka-*", "debian",
                                       "build", "vorka.map"))
        maps["_%s.deb" % architecture] = found[0] if len(found) == 1 else None
    maps["-web.zip"] = os.path.join(builds, "wasm32-wasi", "vorka.map")

    artifacts = sorted(name for name in os.listdir(dist)
                       if not name.startswith(".") and name not in ("SHA256SUMS", "UNCOMMITTED")
                       and not name.startswith("SHA256SUMS.")
                       and not name.endswith(".buildinfo") and name != os.path.basename(output))
    components, checksums = [], []
    for name in artifacts:
        digest = sha256(os.path.join(dist, name))
        checksums.append(digest + "  " + name)
        component = {
            "type": "file",
            "bom-ref": name,
            "name": name,
            "version": release,
            "hashes": [{"alg": "SHA-256", "content": digest}],
        }
        carried = []
        suffix = next((s for s in maps if name.endswith(s) and not name.startswith("vorka-dbgsym")),
                      None)
        if suffix is not None:
            map_file = maps[suffix]
            if map_file is None or not os.path.isfile(map_file):
                raise SystemExit("make-sbom.py: no linker's map for %s (%s)" % (name, map_file))
            for package, files in sorted(carried_parts(map_file).items()):
                carried.append(debian_component(name, package, files))
        if carried:
            component["components"] = carried
        components.append(component)

    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    document = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": uuid.uuid5(uuid.NAMESPACE_URL,
                                   "vorka-%s\n%s" % (release, "\n".join(checksums))).urn,
        "version": 1,
        "metadata": {
            "timestamp": datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
                                          .strftime("%Y-%m-%dT%H:%M:%SZ"),
            "tools": {"components": [{"type": "application", "name": "tools/make-sbom.py",
                                      "version": release}]},
            "component": {
                "type": "application",
                "bom-ref": "vorka",
                "name": "vorka",
                "version": release,
                "description": "Converts numbers into BIN, OCT, DEC and HEX bases",
                "licenses": [{"expression": "MIT"}],
                "supplier": {"name": "The Vorka developers"},
            },
        },
        "components": components,
    }
    with open(output, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2, sort_keys=False)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
