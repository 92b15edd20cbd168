#!/usr/bin/env python3
"""Checks the language files of the string catalogue against English.

    python3 app/l10n/tools/validate.py app/l10n/catalog              # all files
    python3 app/l10n/tools/validate.py app/l10n/catalog --only de fr # just these files
    python3 app/l10n/tools/validate.py app/l10n/catalog --strict de  # and de must be complete
    python3 app/l10n/tools/validate.py app/l10n/catalog --strict     # every class must be complete

A language file fails on: a key English does not have, a text that is not a
string (or, for a plural message, not an object of plural forms), an empty text,
a placeholder that is not an argument of the message, an argument of the
message that the text leaves out, a product-name argument inserted although
English never inserts it, plural categories other than those that
plural_forms.json gives for the message and language, and brace syntax other
than `{name}`, `{{` and `}}`. With --strict, an entry that the class does not
define itself fails too (the regional Chinese classes zh_CN and zh_TW are never
required to be complete: they inherit from zh).

Exit status: 0 when nothing failed, 1 otherwise, 2 when the English template
or the plural table itself is unusable.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue as cat  # noqa: E402


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("catalog_dir")
    ap.add_argument("--strict", nargs="*", metavar="LANG",
                    help="also fail on missing entries (of the given classes, or of all 31 when none is given)")
    ap.add_argument("--only", nargs="+", metavar="LANG", help="check only these language files")
    ap.add_argument("--tolerated", metavar="FILE",
                    help="JSON {lang: [keys] | \"*\"}: problems of these entries are reported as warnings")
    ap.add_argument("--quiet", action="store_true", help="print only failures")
    args = ap.parse_args(argv)

    try:
        c = cat.load_catalogue(args.catalog_dir)
        tolerated = cat.load_tolerated(args.tolerated)
    except (cat.CatalogueError, ValueError, OSError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 2

    only = set(args.only) if args.only else None
    if only:
        unknown = only - set(cat.LOCALE_NAMES)
        if unknown:
            print(f"error: unknown language classes {sorted(unknown)}", file=sys.stderr)
            return 2
    strict = None
    if args.strict is not None:
        strict = set(args.strict) if args.strict else set(cat.STRICT_CLASSES)
        unknown = strict - set(cat.LOCALE_NAMES)
        if unknown:
            print(f"error: unknown language classes {sorted(unknown)}", file=sys.stderr)
            return 2

    def selected(loc):
        return only is None or loc in only

    failures = [p for p in c.errors(tolerated) if selected(p.locale)]
    for loc in sorted(strict or []):
        if not selected(loc) or loc == "en":
            continue
        missing = c.missing(loc)
        if missing and loc not in cat.REGIONAL_PARENT:
            shown = ", ".join(missing[:20]) + (" ..." if len(missing) > 20 else "")
            failures.append(cat.Problem(loc, None, f"{len(missing)} entries without their own text: {shown}"))

    for p in failures:
        print(f"error: {p}")
    if not args.quiet:
        for p in c.tolerated_problems(tolerated):
            if selected(p.locale):
                print(f"warning (tolerated, falls back): {p}")
        for p in c.order_warnings():
            if selected(p.locale):
                print(f"warning: {p}")
        for f in c.extra_files:
            print(f"warning: {f}: not a language class of the catalogue (ignored)")
        total = len(c.messages)
        for loc, lf in c.languages.items():
            if not selected(loc):
                continue
            if not lf.present:
                print(f"{loc}: no file (all {total} entries fall back)")
                continue
            own = len(lf.entries)
            parent = cat.REGIONAL_PARENT.get(loc)
            fallback = f"fall back to {parent}" if parent else "fall back to English"
            print(f"{loc}: {own}/{total} entries, {total - own} {fallback}")
    if failures:
        print(f"FAILED: {len(failures)} problem(s)")
        return 1
    if not args.quiet:
        print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
