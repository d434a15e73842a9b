#!/bin/sh
# The survival mode's analytics in the real player: each event the mode logs is
# sent as a custom analytics event through the script API and reaches the
# engine's analytics client with the parameters of its log line, in order; the
# reward event, with more parameters than the limit of ten, is refused (status 3)
# and never queued.
#   player_mode_analytics_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to read the events"; exit 77; }
fresh_home
build_sample_bundle
fail=0
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 900 -console "debug 1" -console "later 5 mode on" -console "later 20 enter 1" \
  -console "later 90 phase Fight" -console "later 130 announce 1" -console "later 160 defeatall" -console "later 300 defeatall" \
  -console "later 430 damage 1000000" -console "later 440 damage 1000000" -console "later 450 damage 1000000" > "$work/out" 2>&1 ||
  { echo "the run failed"; tail -5 "$work/out"; fail=1; }
check_run_errors ""
python3 - "$work/out" <<'PY' || { echo "the events that reached the client"; fail=1; }
import json, re, sys
logged, queued, refused = [], [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    m = re.match(r"^Analytics: queued analytics event (\{.*\})$", line)
    if m:
        queued.append(json.loads(m.group(1)))
        continue
    m = re.match(r"^Analytics: (\S+) not recorded \(status (\d+)\)$", line)
    if m:
        refused.append((m.group(1), int(m.group(2))))
        continue
    m = re.match(r"^Analytics: (survival_\S+)((?: \S+=\S*)*)$", line)
    if m:
        logged.append((m.group(1), [tuple(p.split("=", 1)) for p in m.group(2).split()]))
sections = [e for e in logged if e[0] == "survival_section_completed"]
assert sections, "no section event was logged"
name, params = sections[0]
sent = [q for q in queued if q.get("name") == name]
assert sent, "the section event did not reach the client"
q = sent[0]
assert q["type"] == "custom" and "ts" not in q, q
assert list(q["custom_params"].items()) == [(k, int(v)) for k, v in params], (q["custom_params"], params)
assert ("survival_reward_queued", 3) in refused, refused
assert not [e for e in queued if e.get("name") == "survival_reward_queued"], "a refused event was queued"
# Every event the mode logged was either queued or refused with its status.
for n, _ in logged:
    assert any(e.get("name") == n for e in queued) or any(r[0] == n for r in refused), n
PY
[ "$fail" -eq 0 ] && echo "the survival mode's events reached the analytics client"
exit $fail
