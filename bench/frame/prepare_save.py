#!/usr/bin/env python3
"""Writes a player's progress into a save the game made: prepare_save.py SAVE busy|face.
busy: scene 1 past the tutorial with every slot holding a needle (the busiest treatment);
face: the same player with the second clinic unlocked and chosen."""
import sqlite3
import sys

INT, TEXT = 0, 2


def main():
    path, kind = sys.argv[1], sys.argv[2]
    rows = {"TutorialProgressName": (INT, 7), "IsShowRate": (INT, 0), "MaxNeedleLevel": (INT, 6)}
    for scene in (1, 2):
        rows[f"SaveCurrentSceneMoney_{scene}"] = (TEXT, "5000")
        rows[f"SaveAddNeedleCount_{scene}"] = (INT, 12)
        rows[f"SaveCurrentTreatCount_{scene}"] = (INT, 4)
        rows[f"SaveCurrentBattleMaxLevel_{scene}"] = (INT, 6)
        for slot in range(1, 13):
            rows[f"SaveNeedleLevelName_{scene}_{slot}"] = (INT, 1 + (slot * 5) % 6)
    if kind == "face":
        rows["SaveBattleUnlock_2"] = (INT, 1)
        rows["CurrentSceneId"] = (INT, 2)
    db = sqlite3.connect(path)
    with db:
        for key, (k, v) in rows.items():
            db.execute("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?, ?, ?)", (key, k, v))
    db.close()


if __name__ == "__main__":
    main()
