#!/usr/bin/env bash
# Opens the dose register's report and one worker's list, written as workbooks
# (--format xlsx), in LibreOffice Calc under a German and under an English profile and
# checks that each shows the doses of the CSV: equal, not a thousand times off as a
# German import of the CSV makes them (which it shows for comparison). The data files
# come from the built-in simulated instruments. LibreOffice starts for every file, so
# this takes half a minute and is not part of the test suite; run it after changing the
# table files (platform/CsvTable, platform/XlsxTable). Exits 1 on a difference.
#   BUILD_DIR  the build to check (default build; built when it has no talvik-register)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")

scripts/install-deps.sh libreoffice-calc-nogui
[ -x "$build/talvik-register" ] || scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== data files from the simulated instruments"
"$build/talvik" --simulator --collect SIM-ZigBee --data-root . --quiet >/dev/null
"$build/talvik" --simulator --read SIM-Talvik --data-root . >/dev/null
"$build/talvik-register" scan
user=$(ls DATA | sed -n 's/^USER_ID_//p' | head -n 1)
for table in report list; do
  options=()
  [ "$table" = list ] && options=(--user "$user")
  "$build/talvik-register" "$table" "${options[@]}" --format csv --output "$table.csv"
  "$build/talvik-register" "$table" "${options[@]}" --format xlsx --output "$table.xlsx"
done

# LibreOffice with a profile of its own whose locale is $1.
calc() {
  local locale=$1
  shift
  local profile=$work/profile-$locale
  if [ ! -d "$profile" ]; then
    mkdir -p "$profile/user"
    cat >"$profile/user/registrymodifications.xcu" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>$locale</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>$locale</value></prop></item>
</oor:items>
EOF
  fi
  timeout 300 soffice -env:UserInstallation="file://$profile" --headless "$@" >/dev/null 2>&1
}

# What Calc shows of each workbook: its cells as shown, ';'-separated.
shown='csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true'
for locale in de-DE en-US; do
  mkdir -p "shown-$locale"
  for table in report list; do
    calc "$locale" --convert-to "$shown" --outdir "shown-$locale" "$table.xlsx"
  done
done
# For comparison: the CSV imported with German as its language.
mkdir -p csv-de-DE
calc de-DE --infilter='CSV:44,34,76,1,,1031' --convert-to "$shown" --outdir csv-de-DE report.csv

/usr/bin/python3 - "$work" <<'EOF'
import csv, os, sys
work = sys.argv[1]
def rows(path, delimiter):
    with open(path, newline='', encoding='utf-8') as f:
        return list(csv.reader(f, delimiter=delimiter))
decimal = {'de-DE': ',', 'en-US': '.'}
failed = False
for table in ('report', 'list'):
    program = rows(os.path.join(work, table + '.csv'), ',')
    dose_columns = [c for c, key in enumerate(program[0]) if key.endswith('_uSv')]
    for locale, point in decimal.items():
        calc = rows(os.path.join(work, 'shown-' + locale, table + '.csv'), ';')
        differences = []
        if len(calc) != len(program):
            differences.append('%d rows, the CSV has %d' % (len(calc), len(program)))
        for r, (mine, theirs) in enumerate(zip(program[1:], calc[1:]), start=2):
            for c, (text, shown) in enumerate(zip(mine, theirs)):
                if c in dose_columns:
                    same = float(shown.replace(point, '.')) == float(text)
                else:
                    same = shown == text
                if not same:
                    differences.append('row %d %s: CSV %s, Calc shows %s' % (r, program[0][c], text, shown))
        doses = sum(len(program) - 1 for _ in dose_columns)
        print('%-6s %s: %d rows, %d doses %s' % (table, locale, len(program) - 1, doses,
                                              'equal to the CSV' if not differences else 'DIFFERENT'))
        for line in differences[:10]:
            print('    ' + line)
        failed |= bool(differences)
program = rows(os.path.join(work, 'report.csv'), ',')
german = rows(os.path.join(work, 'csv-de-DE', 'report.csv'), ';')
total = program[0].index('total_uSv')
print('for comparison, report.csv imported as German text: total_uSv %s reads as %s'
      % (program[1][total], german[1][total]))
sys.exit(1 if failed else 0)
EOF
