// Checks glTF binaries with the Khronos validator (installed by scripts/setup under .cache/node):
// every file must have no errors and no warnings. Exits 77 (skipped) when the validator is missing.
// usage: node validate_glb.js VALIDATOR_FOLDER FILE_OR_FOLDER...
const fs = require("fs");
const path = require("path");

const [folder, ...given] = process.argv.slice(2);
const files = given.flatMap((p) =>
  fs.statSync(p).isDirectory()
    ? fs.readdirSync(p).filter((f) => f.endsWith(".glb")).sort().map((f) => path.join(p, f))
    : [p]
);
let validator;
try {
  validator = require(path.join(folder, "node_modules", "gltf-validator"));
} catch (e) {
  console.log(`gltf-validator is not installed in ${folder}: run scripts/setup`);
  process.exit(77);
}

(async () => {
  let failed = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 50,
    });
    const { numErrors, numWarnings, numInfos } = report.issues;
    console.log(`${path.basename(file)}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
    for (const m of report.issues.messages)
      if (m.severity <= 1) console.log(`  ${m.code} ${m.pointer || ""}: ${m.message}`);
    if (numErrors > 0 || numWarnings > 0) failed++;
  }
  if (files.length === 0) {
    console.log("no files given");
    failed++;
  }
  process.exit(failed === 0 ? 0 : 1);
})();
