#!/usr/bin/env python3
"""Writes tests/scripts/level10_playthrough.jsonl: craft 10 from the main screen to the popup.

The craft repeats one sheet ten times, so the script is made from a one-sheet helper rather
than written out by hand: run `python3 tools/level10_playthrough.py` after changing it.
"""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "scripts" / "level10_playthrough.jsonl"

# The finger sits (150, -60) from the glue's tip: the probe is at (x - 150, y + 60).
TIP = (150, -60)
PAPER_DOTS = [(644, 347), (661, 334), (643, 325), (612, 322), (621, 291), (581, 284), (586, 250), (552, 244),
              (555, 212), (523, 207), (518, 175), (485, 167), (475, 128), (443, 118), (412, 75)]
CIRCLE_DOTS = [(554, 351), (607, 366), (653, 360), (676, 333), (703, 306), (708, 262), (692, 220), (666, 179),
               (629, 162), (595, 148), (559, 163), (514, 192), (495, 237), (491, 280), (512, 323)]
# Sheet 1 gets two colours (the last one counts); the others go round the five colours.
COLOURS = {1: [2, 4]}
COLOUR_OF = {k: ((k - 1) % 5) + 1 for k in range(1, 11)}
COLOUR_OF[1] = 4
SHOTS = {1, 10}  # sheets whose stages are photographed


def finger(dot):
    return [dot[0] + TIP[0], dot[1] + TIP[1]]


def expect(node, **state):
    return {"expect": {"node": node, **state}}


def choose(colour):
    lines = []
    if colour >= 4:
        # Colours 4 and 5 sit below the list's window: the child scrolls the list up first.
        lines.append({"drag": ["colourButtons[3]", {"node": "colourButtons[3]", "offset": [0, 260]}]})
        lines.append({"wait": 0.5})
    lines.append({"tap": f"colourButtons[{colour}]"})
    return lines


def sheet(k):
    p = f"papers[{k}]"
    shot = k in SHOTS
    lines = [f"# ---- sheet {k}: colour {COLOUR_OF[k]} ----"]
    lines += [expect("stepBoxes[1]", opacity=255), expect(p, visible=False, opacity=250)]
    lines += [{"tap": "stepBoxes[1]"}, expect("stepBoxes[1]", opacity=254), {"wait": 2.6}]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_1_colours.png"})
    for colour in COLOURS.get(k, [COLOUR_OF[k]]):
        lines += choose(colour)
        lines += [expect(p, visible=True, opacity=250), expect("doneButton", visible=True),
                  expect("stepIcons[1]", opacity=254)]
    # The sheet cannot be folded before Done.
    lines += [{"drag": [p, {"node": p, "offset": [60, 0]}]}, expect(p, opacity=250)]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_2_chosen.png"})
    lines += [{"tap": "doneButton"}, expect(p, opacity=255), expect("doneButton", visible=False), {"wait": 1.6},
              expect("toolPanel", visible=True)]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_3_done.png"})
    # First fold: right; the fold up does nothing before it.
    lines += [{"drag": [p, {"node": p, "offset": [0, 60]}]}, expect(p, opacity=255),
              {"drag": [p, {"node": p, "offset": [60, 0]}]}, expect(p, opacity=254), {"wait": 0.3}]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_4_fold1.png"})
    lines += [{"drag": [p, {"node": p, "offset": [0, 60]}]}, expect(p, opacity=253),
              expect("stepBoxes[2]", opacity=255), {"wait": 0.3}]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_5_fold2.png"})
    # Glue: the bottle comes, the stroke runs along the dots.
    lines += [{"tap": "stepBoxes[2]"}, expect("stepBoxes[2]", opacity=254), expect(f"paperGlue[{k}]", visible=True),
              {"wait": 1.0}]
    path = ["glueTool"] + [finger(d) for d in PAPER_DOTS[:7]]
    lines += [{"drag": path}, expect(p, opacity=253)]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_6_glue_half.png"})
    path = [finger(PAPER_DOTS[6])] + [finger(d) for d in PAPER_DOTS[6:]]
    lines += [{"wait": 0.3}, {"drag": ["glueTool"] + path}, expect(p, opacity=252), expect("glueTool", opacity=254),
              expect("paperGlueDots[1]", opacity=255), expect("paperGlueDots[15]", opacity=255)]
    if shot:
        lines.append({"screenshot": f"l10_s{k}_7_glued.png"})
    lines += [{"until": {"node": "glueTool", "opacity": 255}, "timeout": 2}]
    # The finishing tap: the cone flies away and the label counts down.
    lines += [{"tap": p}, expect(p, opacity=251), expect(f"paperGlue[{k}]", visible=False)]
    if k < 10:
        lines += [expect("stepBoxes[1]", opacity=255), expect("remainingLabel", visible=True)]
    else:
        lines += [expect("stepBoxes[3]", opacity=255), expect("remainingLabel", visible=False)]
    if shot:
        lines += [{"wait": 0.5}, {"screenshot": f"l10_s{k}_8_cone.png"}]
    lines.append({"wait": 1.5})
    return lines


def circle():
    lines = ["# ---- the circle ----", {"tap": "stepBoxes[3]"}, expect("stepBoxes[3]", opacity=254), {"wait": 1.0},
             expect("circleGlue", visible=True), {"screenshot": "l10_c1_circle.png"}]
    path = ["glueTool"] + [finger(d) for d in CIRCLE_DOTS] + [finger(CIRCLE_DOTS[0])]
    lines += [{"drag": path}, expect("loosePieces[1]", visible=True), expect("glueTool", opacity=254),
              expect("circleGlueDots[1]", opacity=254), {"wait": 1.1}, {"screenshot": "l10_c2_glued.png"}]
    for p in range(1, 11):
        lines.append(f"# cone {p}")
        # Short of the circle it goes back.
        if p == 1:
            lines += [{"drag": ["loosePieces[1]", {"node": "loosePieces[1]", "offset": [-30, 0]}]}, {"wait": 0.4},
                      expect("placedPieces[1]", visible=False), expect("loosePieces[1]", opacity=255)]
        lines += [{"drag": [f"loosePieces[{p}]", [700, 230]]}, expect(f"placedPieces[{p}]", visible=True),
                  expect(f"loosePieces[{p}]", opacity=0)]
        if p < 10:
            lines += [expect(f"loosePieces[{p + 1}]", visible=True), {"wait": 1.1}]
        if p == 5:
            lines.append({"screenshot": "l10_c3_half.png"})
    lines += [{"until": {"node": "LevelCompletePopup", "exists": True}, "timeout": 1}, {"expect": {"file": "ClipName.png"}}]
    return lines


def main():
    lines = [
        "# Craft 10 from the main screen to the popup (made by tools/level10_playthrough.py): ten sheets",
        "# coloured, folded right and up, glued and rolled, the label counting down; then the circle",
        "# glued and the ten cones placed in order. Targets are node names or level-layer points.",
        {"set": "levelNum9", "value": 1},
        {"until": {"scene": "MainScreen"}, "timeout": 12}, {"wait": 1.7}, {"tap": "playItem"},
        {"until": {"scene": "LevelScreen"}, "timeout": 5}, {"wait": 2.5},
    ]
    for _ in range(9):
        lines += [{"tap": "nextArrow"}, {"wait": 0.7}]
    lines += [expect("levelButtons[9]", opacity=255), {"tap": "levelButtons[9]"},
              {"until": {"scene": "View10"}, "timeout": 15}, {"expect": {"global": "WhichLevel", "equals": 9}},
              expect("stepBoxes[2]", opacity=254), expect("stepBoxes[3]", opacity=254), {"wait": 0.6},
              {"screenshot": "l10_00_start.png"}]
    for k in range(1, 11):
        lines += sheet(k)
    lines += circle()
    lines += [{"wait": 1.8}, {"screenshot": "l10_c4_popup.png"},
              {"until": {"node": "LevelCompletePopup", "exists": True}, "timeout": 1}]
    with OUT.open("w") as f:
        for line in lines:
            f.write((line if isinstance(line, str) else json.dumps(line)) + "\n")


if __name__ == "__main__":
    main()
