#!/usr/bin/env python3
"""Writes tests/scripts/whole_game.jsonl: the whole game on a fresh data folder (run it with
--ads never), from the main screen through craft 1 to craft 10 with Next between them, out of
the in-craft part of each craft's own playthrough, then Next from craft 10 back to craft 1 and
every craft recorded as finished and unlocked. Rerun it after editing a craft's playthrough."""

import json
import pathlib

SCRIPTS = pathlib.Path(__file__).resolve().parent.parent / "tests" / "scripts"


def craft_part(n):
    """The lines of levelN_playthrough.jsonl from the craft's opening to its popup."""
    lines = (SCRIPTS / f"level{n}_playthrough.jsonl").read_text().splitlines()
    opened = next(i for i, l in enumerate(lines) if l.startswith('{"until": {"scene": "View%d"}' % n))
    part = []
    for line in lines[opened + 1:]:
        if line.startswith('{"screenshot"') or line.startswith('{"dump"'):
            continue
        part.append(line)
        if '"LevelCompletePopup", "exists": true' in line:
            return part
    raise SystemExit(f"level{n}_playthrough.jsonl never opens the popup")


def main():
    out = [
        "# The whole game, written by tools/whole_game_script.py from the crafts' own playthroughs:",
        "# a fresh data folder (--ads never), crafts 1 to 10 with Next between them, Next from craft",
        "# 10 back to craft 1, and every craft recorded as finished and unlocked.",
        '{"until": {"scene": "MainScreen"}, "timeout": 12}',
        '{"wait": 1.7}',
        '{"tap": "playItem"}',
        '{"until": {"scene": "LevelScreen"}, "timeout": 5}',
        '{"wait": 2.5}',
        '{"tap": "levelButtons[0]"}',
        '{"until": {"scene": "View1"}, "timeout": 20}',
    ]
    for n in range(1, 11):
        out.append(f"# ---- craft {n} ----")
        out += craft_part(n)
        following = n % 10 + 1
        out += [
            '{"wait": 3.5}',
            '{"tap": "nextButton"}',
            json.dumps({"expect": {"setting": f"Complete{n - 1}", "equals": 1}}),
            json.dumps({"until": {"scene": f"View{following}"}, "timeout": 20}),
        ]
    for n in range(10):
        out.append(json.dumps({"expect": {"setting": f"Complete{n}", "equals": 1}}))
        out.append(json.dumps({"expect": {"setting": f"levelNum{n}", "equals": 1}}))
    (SCRIPTS / "whole_game.jsonl").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
