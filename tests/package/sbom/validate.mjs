// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Validates CycloneDX JSON documents against the CycloneDX schema of their
// specVersion, strictly (no properties the schema does not define), with the
// schemas and the validator of the npm package @cyclonedx/cyclonedx-library
// (installed from this folder's lock file, with this file copied beside its
// node_modules, where Node looks for it). Prints each document's
// errors; exits 0 when all are valid, 1 when one is not.
//   node validate.mjs DOCUMENT.cdx.json...
import { readFileSync } from 'node:fs'
import { Validation } from '@cyclonedx/cyclonedx-library'

let invalid = 0
for (const path of process.argv.slice(2)) {
  const text = readFileSync(path, 'utf8')
  const version = JSON.parse(text).specVersion
  let errors
  try {
    // The validator knows the versions it has schemas of, and refuses others.
    errors = await new Validation.JsonStrictValidator(version).validate(text)
  } catch (error) {
    console.log(`FAIL ${path}: no validation for specVersion ${version}: ${error.message}`)
    invalid += 1
    continue
  }
  if (errors === null) {
    console.log(`ok   ${path}: valid CycloneDX ${version}`)
  } else {
    console.log(`FAIL ${path}: not valid CycloneDX ${version}:\n${JSON.stringify(errors, null, 2)}`)
    invalid += 1
  }
}
process.exit(invalid === 0 ? 0 : 1)
