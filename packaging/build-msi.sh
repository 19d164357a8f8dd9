#!/usr/bin/env bash
# Builds the Windows Installer package from the Windows ZIP, so that both hold the same files:
# lists the unpacked files for wixl (wixl-heat), builds the package from the build's quorsel.wxs
# (packaging/quorsel.wxs.in) and adds what wixl cannot write, the PATH entries of
# quorsel-cli.exe, as rows of the Environment table (msibuild). Needs wixl and msitools (Debian
# packages wixl and msitools).
# Usage: packaging/build-msi.sh ZIP WXS   (writes the package beside ZIP, named as ZIP: NAME.msi)
set -euo pipefail

zip=$(realpath "$1")
wxs=$(realpath "$2")
msi=$(realpath -m "${zip%.zip}.msi")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work/zip"
# wixl opens sources by paths relative to the folder it runs in.
ln -s "$(realpath "$(dirname "$0")/../resources")" "$work/resources"
cd "$work"
cli=$(find zip -name quorsel-cli.exe | head -n 1)
if [ -z "$cli" ]; then
  echo "build-msi: no quorsel-cli.exe in $zip" >&2
  exit 1
fi
top=$(dirname "$cli")
find "$top" -type f | LC_ALL=C sort |
  wixl-heat --prefix "$top/" --var var.SourceDir --directory-ref INSTALLDIR \
    --component-group QuorselFiles --win64 >files.wxs
wixl --arch x64 -D SourceDir="$top" -D Resources=resources -D Win64=yes -o quorsel.msi \
  "$wxs" files.wxs

# "=-" sets the variable on install and takes the entry out again on uninstall; "[~];" keeps
# what PATH held before; "*" names the system's environment rather than the user's. Each row
# belongs to the component that the installation's context (ALLUSERS) selects.
msibuild quorsel.msi -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL,
  \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE,
  \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
msibuild quorsel.msi \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
      VALUES ('UserPath', '=-PATH', '[~];[INSTALLDIR]', 'UserPath')" \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
      VALUES ('SystemPath', '=-*PATH', '[~];[INSTALLDIR]', 'SystemPath')" \
  -q "UPDATE \`Component\` SET \`Condition\` = 'NOT ALLUSERS' WHERE \`Component\` = 'UserPath'" \
  -q "UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS' WHERE \`Component\` = 'SystemPath'" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
      VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
      VALUES ('WriteEnvironmentStrings', 5200)"
# wixl ignores IncludeMaximum: the row that finds the same or an older version gets its
# attributes again, with the maximum inclusive (512) beside the minimum inclusive (256).
property() {
  msiinfo export quorsel.msi Property | tr -d '\r' | awk -F '\t' -v name="$1" '$1 == name { print $2 }'
}
version=$(property ProductVersion)
code=$(property UpgradeCode)
if [ -z "$version" ] || [ -z "$code" ]; then
  echo "build-msi: wixl wrote no ProductVersion or UpgradeCode into the package" >&2
  exit 1
fi
msibuild quorsel.msi \
  -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'QUORSEL_OLDER_FOUND'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`,
      \`ActionProperty\`) VALUES ('$code', '0.0.0', '$version', 768, 'QUORSEL_OLDER_FOUND')"
mv quorsel.msi "$msi"
echo "$msi"
