# The save a lesson's case places: a local player with the knight and its iron sword, made from
# variables a case sets before it calls lesson_record (or lesson_place, which also puts it in place of
# the game's saves). Sourced after player_common.sh. Each variable has the default shown:
#   save_level (5)            the player's level
#   save_floor_index (2)      the player's floor index (the floor in play is one more)
#   save_flags ("tutorial.completed")  the flags, as JSON texts joined by commas (empty: none)
#   save_completed (2), save_highest (3)  the lifetime record's completed floors and highest floor
#   save_done ($lesson_done_before)  the routines completed, as JSON texts
#   save_rewards ()           the reward list's entries, as JSON objects
#   save_hero ()              more fields of the knight, each followed by a comma
#   save_more ()              more fields of the record, each followed by a comma
#   save_coins (0), save_keys (0)
#   save_sword_level (1)      the sword's item level
# The routines a lesson's player has been through before the card lessons.
lesson_done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen","ondemand.floor_card","ondemand.keys_card"'
lesson_record() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":'"${save_level:-5}"',"activeCharacterIndex":0,
"currencies":{"Coins":'"${save_coins:-0}"',"Keys":'"${save_keys:-0}"'},"floorIndex":'"${save_floor_index:-2}"',
"flags":['"${save_flags-\"tutorial.completed\"}"'],"levelRecord":{"completedCount":'"${save_completed:-2}"',"highestFloor":'"${save_highest:-3}"'},
"completedRoutines":['"${save_done-$lesson_done_before}"'],'"${save_more:-}"'"rewards":['"${save_rewards:-}"'],
"characters":[{"prototype":"hero_knight",'"${save_hero:-}"'"abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":'"${save_sword_level:-1}"',"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
# lesson_record as the only save of a fresh home (fresh_save_folder).
lesson_place() {
  fresh_save_folder
  lesson_record | put_save
}
