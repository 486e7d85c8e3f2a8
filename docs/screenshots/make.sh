#!/bin/sh
# Makes the README's screenshots again with the game's own offscreen renderer (after a build).
# The two treatments start from saves past the tutorial with six needles of levels 1-3, the face
# one in the second clinic; they are written with the sqlite3 command-line tool.
set -eu
cd "$(dirname "$0")"
clinic="${CLINIC:-../../build/clinic}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/a.db" --log-level warning --script game.txt
"$clinic" --offscreen --size 450x800 --seed 3 --ad-seconds 5 --save "$tmp/b.db" --log-level warning --script ad-panel.txt

# A player past the tutorial: the store is made by a short run, then given the progress.
progress() {  # FILE SCENE
  "$clinic" --headless --frames 1 --save "$1" --log-level warning
  {
    echo "delete from prefs;"
    echo "insert into prefs values('TutorialProgressName',0,7),('IsShowRate',0,0),('MaxNeedleLevel',0,3);"
    if [ "$2" = 2 ]; then
      echo "insert into prefs values('UnlockScene',0,1),('CurrentSceneId',0,2),('SaveBattleUnlock_2',0,1);"
    fi
    echo "insert into prefs values('SaveAddNeedleCount_$2',0,6);"
    for slot in 1 2 3 4 5 6; do
      echo "insert into prefs values('SaveNeedleLevelName_$2_$slot',0,$(( (slot - 1) % 3 + 1 )));"
    done
  } | sqlite3 "$1"
}
progress "$tmp/c.db" 1
"$clinic" --offscreen --size 450x800 --seed 7 --save "$tmp/c.db" --log-level warning --script treat-back.txt
progress "$tmp/d.db" 2
"$clinic" --offscreen --size 450x800 --seed 7 --save "$tmp/d.db" --log-level warning --script treat-face.txt
# The HUD's feedback: a treatment, one affordable card beside one that is not (and the same in
# greyscale), the return card on the save that treatment left and its coins landing, the settings.
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/e.db" --log-level warning --script treatment.txt
python3 greyscale.py cards.png cards-grey.png
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/e.db" --away-seconds 5400 --log-level warning --script welcome.txt
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/f.db" --log-level warning --script settings.txt
# Mid-game prices: the same save with many purchases made (sqlite3 from the sqlite3 package).
sqlite3 "$tmp/e.db" "UPDATE prefs SET value=95 WHERE key='SaveAddNeedleCount_1';
  INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('SaveUpgradeIcomeCount_1', 0, 60);
  UPDATE prefs SET value='2500000' WHERE key='SaveCurrentSceneMoney_1';"
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/e.db" --log-level warning --script long-price.txt
