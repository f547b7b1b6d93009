#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The release's bill of materials (tools/make-sbom.py), as a user reads it:

- valid CycloneDX, strictly, by the schemas and the validator of the npm
  package @cyclonedx/cyclonedx-library, as tests/package/sbom's lock file
  pins it (installed by npm ci into a folder of the check's own); the
  validator rejects a copy made invalid;
- it names every artifact that SHA256SUMS lists (less the build records,
  the signature and itself) once, with the same SHA-256, and no other;
- each program carries the parts of the table below, each with the version
  of its Debian package on this machine,
  a licence and a package URL; nothing without them.

Usage: sbom_test.py DIST
Exit status: 0 passed, 1 failed, 125 skipped (a tool is missing).
"""

import copy
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# The end of an artifact's name, and the packages (by name) whose parts it
# carries at least.
CARRIED = [
    ("-Linux-x86_64", [r"musl-dev", r"libgcc-\d+-dev"]),
    ("-x86_64-linux-musl.tar.gz", [r"musl-dev", r"libgcc-\d+-dev"]),
    ("-Linux-aarch64", [r"musl-dev", r"libgcc-\d+-dev-arm64-cross"]),
    ("-aarch64-linux-musl.tar.gz", [r"musl-dev", r"libgcc-\d+-dev-arm64-cross"]),
    ("-Windows-i686.zip", [r"mingw-w64-i686-dev"]),
    ("-Windows-x86_64.zip", [r"mingw-w64-x86-64-dev"]),
    ("-web.zip", [r"wasi-libc"]),
    ("_amd64.deb", [r"libc6-dev", r"libgcc-\d+-dev"]),
    ("_arm64.deb", [r"libc6-dev-arm64-cross", r"libgcc-\d+-dev-arm64-cross"]),
]


def installed_version(name, purl):
    """The version of the Debian package that a component names."""
    architecture = re.search(r"[?&]arch=([^&]+)", purl)
    package = name + (":" + architecture.group(1) if architecture and
                      architecture.group(1) != "all" else "")
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True,
                          text=True, timeout=60, check=False)
    return done.stdout if done.returncode == 0 else None


def validate(validator, document_path):
    return subprocess.run(["node", os.path.join(validator, "validate.mjs"), document_path],
                          capture_output=True, text=True, timeout=120, check=False)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    dist = sys.argv[1]
    for tool in ("node", "npm", "dpkg-query"):
        if shutil.which(tool) is None:
            return harness.skip("%s is missing" % tool)
    harness.exit_on_signals()
    cases = harness.Cases()
    sboms = [name for name in os.listdir(dist) if name.endswith("-sbom.cdx.json")]
    if len(sboms) != 1:
        cases.report("one bill of materials in %s" % dist, ["found %s" % sboms])
        return cases.exit_status()
    sbom_path = os.path.join(dist, sboms[0])
    with open(sbom_path, encoding="utf-8") as f:
        document = json.load(f)

    with tempfile.TemporaryDirectory(prefix="vorka-sbom-",
                                     dir=os.environ.get("VORKA_EVIDENCE")) as work:
        validator = os.path.join(work, "validator")
        os.makedirs(validator)
        for name in ("package.json", "package-lock.json", "validate.mjs"):
            shutil.copy(os.path.join(HERE, "sbom", name), validator)
        installed = subprocess.run(["npm", "ci", "--omit=optional", "--no-audit", "--no-fund",
                                    "--loglevel=error"], cwd=validator, capture_output=True,
                                   text=True, timeout=600, check=False)
        if installed.returncode != 0:
            cases.report("npm ci of the validator", [installed.stdout + installed.stderr])
            return cases.exit_status()
        done = validate(validator, sbom_path)
        cases.report("%s: valid CycloneDX %s (the schema of @cyclonedx/cyclonedx-library)"
                     % (sboms[0], document.get("specVersion")),
                     [] if done.returncode == 0 else [done.stdout + done.stderr])
        broken = copy.deepcopy(document)
        broken["components"][0]["type"] = "artifact"
        broken["components"][0]["no such property"] = True
        broken_path = os.path.join(work, "broken.cdx.json")
        with open(broken_path, "w", encoding="utf-8") as f:
            json.dump(broken, f)
        done = validate(validator, broken_path)
        cases.report("the validator rejects a copy with a component of no known type",
                     [] if done.returncode == 1 and "FAIL" in done.stdout
                     else ["status %d: %s" % (done.returncode, done.stdout + done.stderr)])

    listed = {}
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as f:
        for line in f:
            digest, name = line.rstrip("\n").split("  ", 1)
            if not name.endswith(".buildinfo") and name != sboms[0] \
                    and not name.startswith("SHA256SUMS"):
                listed[name] = digest
    components = document.get("components", [])
    named = {}
    for component in components:
        named.setdefault(component["name"], []).append(component)
    failures = []
    for name, digest in sorted(listed.items()):
        found = named.get(name, [])
        hashes = [h["content"] for c in found for h in c.get("hashes", []) if h["alg"] == "SHA-256"]
        if len(found) != 1 or hashes != [digest]:
            failures.append("%s: %d components, SHA-256 %s, not %s" % (name, len(found), hashes,
                                                                       digest))
    failures += ["%s: no artifact of SHA256SUMS" % name for name in sorted(set(named) - set(listed))]
    cases.report("every artifact of SHA256SUMS once, with its SHA-256 (%d)" % len(listed), failures)

    for suffix, wanted in CARRIED:
        for component in components:
            if not component["name"].endswith(suffix) or component["name"].startswith("vorka-dbgsym"):
                continue
            failures, parts = [], component.get("components", [])
            for pattern in wanted:
                if not any(re.fullmatch(pattern, part["name"]) for part in parts):
                    failures.append("no part of a package %s" % pattern)
            for part in parts:
                purl = part.get("purl", "")
                if not part.get("licenses") or not purl or not part.get("version"):
                    failures.append("%s: no licence, package URL or version" % part["name"])
                elif installed_version(part["name"], purl) != part["version"]:
                    failures.append("%s %s, but %s here" % (part["name"], part["version"],
                                                            installed_version(part["name"], purl)))
            cases.report("%s carries %s" % (component["name"], ", ".join(
                "%s %s (%s)" % (part["name"], part.get("version"),
                                part.get("licenses", [{}])[0].get("expression")) for part in parts)),
                failures)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
