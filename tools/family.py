#!/usr/bin/env python3
"""Expands a picture family: one SVG template, many output pictures.

A family file (assets/families/NAME.json) names a template SVG and its variants:

    {
      "template": "templates/confetti.svg",        # relative to the family file
      "defaults": {"edge": "#00000022"},           # parameters every variant starts with
      "variants": [
        {"name": "Confetti_Red.png", "fill": "#ef5350"},
        {"name": "Frame{i}.png", "range": {"i": [1, 22]}, "roll": "=(i - 1) / 21"}
      ]
    }

Every `{word}` in the template is replaced by that parameter of the variant; an unknown
placeholder is an error, so a typo cannot silently produce a broken picture. A variant
with "range" stands for one variant per integer of the inclusive range; its name and
its string parameters may use the range variable as a placeholder. A parameter whose
value starts with "=" is an arithmetic expression over the other numeric parameters
(math functions allowed), evaluated after the range variable is set.

    family.py --list FAMILY.json             output names, one per line
    family.py --template FAMILY.json         absolute path of the template
    family.py FAMILY.json NAME OUT.svg       writes the expanded SVG of output NAME
"""

import json
import math
import os
import re
import sys

PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
SAFE_NAMES = {name: getattr(math, name) for name in dir(math) if not name.startswith("_")}
SAFE_NAMES.update({"min": min, "max": max, "abs": abs, "round": round})


class FamilyError(Exception):
    pass


def load(path):
    with open(path, encoding="utf-8") as handle:
        family = json.load(handle)
    if "template" not in family or "variants" not in family:
        raise FamilyError(f"{path}: needs 'template' and 'variants'")
    return family


def template_path(family_path, family):
    return os.path.abspath(os.path.join(os.path.dirname(family_path), family["template"]))


def format_value(value):
    if isinstance(value, float):
        text = f"{value:.4f}".rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return str(value)


def substitute(text, params, where):
    def replace(match):
        key = match.group(1)
        if key not in params:
            raise FamilyError(f"{where}: unknown placeholder {{{key}}}")
        return format_value(params[key])
    return PLACEHOLDER.sub(replace, text)


def resolve(params, where):
    """Evaluates '=expr' parameters; later expressions may use earlier results."""
    resolved = {}
    pending = {}
    for key, value in params.items():
        if isinstance(value, str) and value.startswith("="):
            pending[key] = value[1:]
        else:
            resolved[key] = value
    for key, expression in pending.items():
        scope = dict(SAFE_NAMES)
        scope.update({k: v for k, v in resolved.items() if isinstance(v, (int, float))})
        try:
            resolved[key] = eval(expression, {"__builtins__": {}}, scope)  # noqa: S307 (our own files)
        except Exception as error:  # any fault in a family file stops the build with its name
            raise FamilyError(f"{where}: parameter '{key}': {error}") from error
    return resolved


def expand(family_path, family):
    """Returns a list of (name, params) in file order; names must be unique."""
    defaults = family.get("defaults", {})
    outputs = []
    for index, variant in enumerate(family["variants"]):
        where = f"{family_path}: variant {index + 1}"
        if "name" not in variant:
            raise FamilyError(f"{where}: needs 'name'")
        body = {k: v for k, v in variant.items() if k not in ("name", "range")}
        ranges = variant.get("range")
        if ranges is None:
            params = resolve({**defaults, **body}, where)
            outputs.append((variant["name"], params))
            continue
        if len(ranges) != 1:
            raise FamilyError(f"{where}: 'range' takes exactly one variable")
        (var, (first, last)), = ranges.items()
        for value in range(int(first), int(last) + 1):
            raw = {**defaults, **body, var: value}
            raw = {k: (v.replace("{" + var + "}", str(value)) if isinstance(v, str) else v)
                   for k, v in raw.items()}
            params = resolve(raw, where)
            outputs.append((substitute(variant["name"], {var: value}, where), params))
    names = [name for name, _ in outputs]
    duplicates = sorted({name for name in names if names.count(name) > 1})
    if duplicates:
        raise FamilyError(f"{family_path}: duplicate output names {duplicates}")
    for name in names:
        if not name.endswith(".png") or "/" in name:
            raise FamilyError(f"{family_path}: output '{name}' must be a bare .png name")
    return outputs


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--list":
            for name, _ in expand(argv[2], load(argv[2])):
                print(name)
            return 0
        if len(argv) == 3 and argv[1] == "--template":
            print(template_path(argv[2], load(argv[2])))
            return 0
        if len(argv) == 4:
            family_path, name, out_path = argv[1:]
            family = load(family_path)
            variants = dict(expand(family_path, family))
            if name not in variants:
                raise FamilyError(f"{family_path}: no variant named '{name}'")
            with open(template_path(family_path, family), encoding="utf-8") as handle:
                text = handle.read()
            svg = substitute(text, {**variants[name], "name": name}, f"{family_path}: {name}")
            tmp_path = out_path + ".tmp"
            with open(tmp_path, "w", encoding="utf-8") as handle:
                handle.write(svg)
            os.replace(tmp_path, out_path)
            return 0
    except (OSError, ValueError, FamilyError) as error:
        print(f"family.py: {error}", file=sys.stderr)
        return 1
    print("usage: family.py --list F.json | --template F.json | F.json NAME OUT.svg", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
