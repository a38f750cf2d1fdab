#!/usr/bin/env python3
"""Checks that the sources of each target can share one translation unit (the unity build).

In a unity build the sources of a batch are compiled as one file, so a name with internal linkage
(static, or in an unnamed namespace) defined by two sources of one target would either fail to
compile or, worse, silently become an overload the other source may call. A using-directive at
namespace scope would reach the sources after it. This script reports both:
  - a name with internal linkage defined at namespace scope by more than one source of a target
    (an alias declared again for the same type excepted);
  - `using namespace` at namespace scope in a source that shares its target with others;
  - an unnamed namespace in a header. Every source including it would get its own copy, and a
    type using it breaks the one-definition rule. GCC's -Wsubobject-linkage reports such types,
    but in a unity build every source is an included file to it, so it is off there and this
    rule stands in for it.
Sources that CMake compiles on their own (SKIP_UNITY_BUILD_INCLUSION) are not listed.
Usage: unity-check.py CTAGS SOURCES_LIST HEADER...: CTAGS is universal-ctags, SOURCES_LIST a file
of "target<TAB>absolute source path" lines written by CMake. Exits 1 with one line per problem.
"""
import collections
import re
import subprocess
import sys

# ctags takes macro calls such as TEST_F(...) for functions; real functions are not all capitals.
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")
SKIPPED_KINDS = {"namespace", "local", "parameter", "macro", "member", "enumerator", "prototype"}
USING_DIRECTIVE = re.compile(r"^using\s+namespace\b")
UNNAMED_NAMESPACE = re.compile(r"^\s*namespace\s*\{")


def internal_names(ctags, paths):
    """Yields (path, name, aliased type or None) for every name with internal linkage defined at
    namespace scope."""
    command = [ctags, "--fields=+fZK", "--c++-kinds=+p-lmez", "--language-force=C++", "-o", "-"]
    out = subprocess.run(command + sorted(paths), capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 4:
            continue
        name, path, kind = parts[0], parts[1], parts[3]
        fields = dict(p.split(":", 1) for p in parts[4:] if ":" in p)
        if kind in SKIPPED_KINDS or name.startswith("__anon"):
            continue
        if kind == "function" and MACRO_CALL.match(name):
            continue
        scope = fields.get("scope", "")
        if scope:
            # Only what an unnamed namespace holds directly; members of its classes are scoped.
            innermost = scope.split(":", 1)[1].split("::")[-1]
            if not innermost.startswith("__anon"):
                continue
        elif "file" not in fields:
            continue
        # Declaring an alias again for the same type is allowed, so aliases carry their type.
        yield path, name, fields.get("typeref") if kind == "typedef" else None


def matching_lines(path, pattern):
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            if pattern.match(line):
                yield number, line.strip()


def main():
    targets = collections.defaultdict(set)
    ctags, listing_path, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(listing_path, encoding="utf-8") as listing:
        for line in listing:
            target, _, path = line.rstrip("\n").partition("\t")
            if path.endswith((".cpp", ".cc", ".c")):
                targets[target].add(path)
    problems = []
    shared = set().union(*(paths for paths in targets.values() if len(paths) > 1))
    for path in sorted(shared):
        for number, text in matching_lines(path, USING_DIRECTIVE):
            problems.append(f"{path}:{number}: '{text}' at namespace scope reaches the sources after "
                            f"it in a unity batch; qualify the names or move it into a function")
    for path in sorted(headers):
        for number, _ in matching_lines(path, UNNAMED_NAMESPACE):
            problems.append(f"{path}:{number}: unnamed namespace in a header; every source including "
                            f"it gets its own copy: use a named namespace or move it into a source")
    for target, paths in sorted(targets.items()):
        if len(paths) < 2:
            continue
        defined = collections.defaultdict(set)
        for path, name, alias_of in internal_names(ctags, paths):
            defined[name].add((path, alias_of))
        for name, definitions in sorted(defined.items()):
            where = {path for path, _ in definitions}
            same_alias = all(alias_of for _, alias_of in definitions) and \
                len({alias_of for _, alias_of in definitions}) == 1
            if len(where) > 1 and not same_alias:
                problems.append(f"{target}: '{name}' has internal linkage in {len(where)} sources "
                                f"of one unity build ({', '.join(sorted(where))}); rename or share it")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
