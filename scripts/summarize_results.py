"""Print "N passed, M failed" over JUnit XML files; exit 1 when anything failed or is missing."""
import argparse
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = 0
    for case in ET.parse(path).getroot().iter("testcase"):
        outcome = {child.tag for child in case}
        if outcome & {"failure", "error"}:
            failed += 1
        elif "skipped" not in outcome:
            passed += 1
    return passed, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extra-failures", type=int, default=0)
    parser.add_argument("reports", nargs="*")
    args = parser.parse_args()
    passed, failed = 0, args.extra_failures
    expected = ("ctest.xml", "pytest.xml")
    seen = set()
    for report in args.reports:
        try:
            p, f = count(report)
        except (OSError, ET.ParseError):
            failed += 1
            continue
        passed += p
        failed += f
        seen.update(name for name in expected if report.endswith(name))
    failed += len(set(expected) - seen)  # a suite that produced no report did not pass
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
