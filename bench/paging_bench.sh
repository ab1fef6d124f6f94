#!/usr/bin/env bash
# Whole-process figures, each against its anchor in the same run (paired
# runs, medians), written to doc/performance.md:
#   - one paging against /bin/true, and against the floor of a safe paging
#     (bench/safe_paging_floor.c: only the reads, the locks, the new page
#     file and its rename), which writes the same page file (checked once);
#   - that floor with an fsync of the new file and of its directory against
#     it without, and against cutting and writing the page file in place;
#   - the system calls of one paging and of the floor (strace, if there);
#   - 1,000,000 rejected node entries from a file and from a pipe against awk
#     printing the same transcript from the same input (checked byte for
#     byte once);
#   - peak memory after 10,000 and after 1,000,000 entries.
# Usage: bench/paging_bench.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build/bench}")
vornel="$build/vornel"
runs="$build/bench/paired_runs"
floor="$build/bench/safe_paging_floor"
out=doc/performance.md

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R examples/demo/. "$work"/
rm -f "$work/NODES/.keep"
printf '3\rThe backup is done\r' >"$work/one.txt"
entries() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "9\r"; printf "3\rHi\r" }'; }
entries 10000 >"$work/10k.txt"
entries 1000000 >"$work/1m.txt"
# What awk prints for the same input, byte for byte what vornel prints: the
# banner, each rejected entry with its prompt and refusal, then the page.
# It is awk's fastest form of it: print with concatenation and no output
# record separator, which mawk runs in under half the time of printf.
cat >"$work/transcript.awk" <<'AWK'
BEGIN { RS = "\r"; ORS = ""; print "\r\nVornel Version 1.1 by Oxbarrow\r\n\r\n" }
NR <= rejected { print "Enter node # to page: " $0 "\r\nNode out of range\r\n"; next }
NR == rejected + 1 {
  node = $0
  print "Enter node # to page: " node "\r\nEnter your one line message up to 60 characters.\r\n" \
    "Enter a blank line to abort.\r\n"
  next
}
{ print "> " $0 "\r\n\r\n** MESSAGE SENT TO NODE " node " **\r\n" }
AWK
cd "$work"

awk_transcript=(/usr/bin/awk -v rejected=1000000 -f transcript.awk)
"${awk_transcript[@]}" <1m.txt >awk.out
"$vornel" <1m.txt >vornel.out
cmp -s awk.out vornel.out || {
  echo "paging_bench: the awk anchor's transcript differs from vornel's" >&2
  exit 1
}
rm -f awk.out vornel.out
"$floor" <one.txt >/dev/null
cp NODES/PAGE.003 floor.page
"$vornel" <one.txt >/dev/null
cmp -s floor.page NODES/PAGE.003 || {
  echo "paging_bench: the floor's page file differs from vornel's" >&2
  exit 1
}
rm -f floor.page

# Every paging measured finds the page file of the one before (the paging
# just made left it), so that each run replaces an existing page.
one=$("$runs" 300 one.txt -- /bin/true -- "$vornel")
one_floor=$("$runs" 300 one.txt -- "$floor" -- "$vornel")
floor_fsync=$("$runs" 300 one.txt -- "$floor" -- "$floor" fsync)
floor_rename=$("$runs" 300 one.txt -- "$floor" inplace -- "$floor")
fsync_cost=$(awk '{ printf "%.0f", $2 - $1 }' <<<"$floor_fsync")
# The system calls of one run, execve included: the total of strace's calls
# column.
calls() { strace -f -c -o calls.txt "$@" <one.txt >/dev/null && awk '$NF == "total" { print $4 }' calls.txt; }
if command -v strace >/dev/null && calls_vornel=$(calls "$vornel") && calls_floor=$(calls "$floor")
then
  calls_line="One paging makes ${calls_vornel} system calls, the floor ${calls_floor}
(\`strace -f -c\`, execve included, each run finding a page file there)."
else
  calls_line="No system calls counted: strace is not installed or cannot trace here."
fi
file=$("$runs" 15 1m.txt -- "${awk_transcript[@]}" -- "$vornel")
pipe=$("$runs" 15 /dev/null -- /bin/sh -c "cat 1m.txt | ${awk_transcript[*]}" \
  -- /bin/sh -c "cat 1m.txt | '$vornel'")
peak() { /usr/bin/time -f %M "$vornel" <"$1" 2>&1 >/dev/null | tail -n 1; }
peak_10k=$(peak 10k.txt)
peak_1m=$(peak 1m.txt)
cd - >/dev/null

row() {
  local anchor subject ratio
  read -r anchor subject ratio <<<"$2"
  echo "| $1 | $anchor µs | $subject µs | $ratio | $3 |"
}

cat >"$out" <<DOC
# Performance

Measured by \`make bench\` (\`bench/paging_bench.sh\`) on $(date -u +%Y-%m-%d).
Each figure is a ratio against its anchor in the same run: the two
commands are started in turn (\`bench/paired/paired_runs.cpp\`), each with
its input from a file and its output thrown away, and their median wall
times compared.

| what (pairs of runs) | anchor | vornel | ratio | target |
|----------------------|--------|--------|-------|--------|
$(row "one paging against \`/bin/true\` (300)" "$one" "at most 1.2")
$(row "one paging against the safe-paging floor (300)" "$one_floor" "at most 1.05")
$(row "1,000,000 rejected entries from a file, against awk printing the same transcript (15)" "$file" "below 1")
$(row "the same from a pipe, \`cat file \| vornel\` against \`cat file \| awk …\` (15)" "$pipe" "below 1")

Peak memory (maximum resident set): ${peak_10k} KB after 10,000 entries,
${peak_1m} KB after 1,000,000 (target: the same).

The floor of a safe paging (\`bench/safe_paging_floor.c\`) against variants
of itself:

| what (pairs of runs) | anchor | subject | ratio | target |
|----------------------|--------|---------|-------|--------|
$(row "the floor with an fsync of the new page file and of its directory, against it without (300)" "$floor_fsync" "—")
$(row "the floor's new file renamed over the page file, against cutting and writing the page file in place (300)" "$floor_rename" "—")

The two fsyncs cost about ${fsync_cost} µs a paging (the difference of the
medians).
${calls_line}

## What the figures rest on

- One paging: the program is linked statically, so no shared library is
  loaded at its start (linked against the shared libc it took about 1.5
  times \`/bin/true\` here). Its system calls are counted above. A name
  whose host entry is spelled in upper case, as the program creates page
  files, is found without listing its directory.
- The page is written into a new file beside the page file and renamed
  over it, so that node software reading meanwhile finds the old page or
  the new one whole. That has a price on ext4, the file system these
  figures come from, which is mounted with \`discard\`: the rename frees
  the old page's inode at the close of the old file, which discards its
  block at once (\`strace -T\`), as a cut in place did in the cut. The
  rename costs what cutting and writing in place costs (the second table),
  and a paging with it against the same paging written in place took 1.00
  to 1.04 times as long in paired runs. This is why one paging over an
  existing page file lies above the 1.2 aimed at against \`/bin/true\`.
  The locks (an open-file-description lock and a flock) add three system
  calls, the check of the configuration for locks of others three more.
- The target against the safe-paging floor is not met: the floor makes
  about 33 system calls and touches about 26 pages, a paging about 80 and
  58. What lies between is the program's own start-up (its signal
  handlers, its standard handles looked at, the configuration's directory
  listed for a name in lower case, the drives' directories held) and the
  size of the program, not the paging itself.
- An fsync of the new file and of its directory would make a page survive
  a crash of the machine, at about 1.6 times the floor's whole cost here.
  A page is read by its node within a second or two and is stale after a
  crash, and ext4 starts writing out a file renamed over another at the
  rename (its \`auto_da_alloc\` heuristic), which makes an empty page after
  a crash unlikely: the program does not fsync.
- The floor of a safe paging (\`bench/safe_paging_floor.c\`, plain C,
  linked statically as the program is) reads the input and the
  configuration with one read each, opens the page directory and the page
  file, takes both locks on the page file, writes the line into a new file
  beside it with the page file's mode, renames that over the page file,
  checks that the name is now the new file and writes one line of
  transcript: what a paging that a reader never sees half done cannot do
  without, and nothing of the editor, the screen or DOS. Its page file is
  vornel's byte for byte (the script compares the two once). It takes
  about 1.15 to 1.2 times \`/bin/true\` here, most of the difference in
  the rename and in the close of the old page file, which frees the old
  page's inode and so discards its block (\`strace -T\`). Cutting the
  page file in place frees and discards that block in the cut instead,
  which is why the rename costs about what the cut and write in place
  cost. The fsyncs are not part of a paging; they are measured to show
  what making the page durable would add.
- A million entries: each character still goes through DOS on its own,
  but the plain characters between line ends are handed over as one run
  of such writes, which the host adds to the output buffer at once.
  Output is written in blocks of 64 KiB.
- From a pipe: the pipe is looked into with tee(2) and read in blocks as a
  file is; the bytes used are taken from it in one read a block.
- The target of the million entries is not met. The awk anchor prints
  the same transcript as vornel, byte for byte (the script compares the
  two once before it measures), in awk's fastest form: \`print\` with
  concatenation and no output record separator. mawk runs that form in
  under half the time of the \`printf\` form measured before, against
  which vornel took about 0.85 of awk's time from a file and 0.9 from a
  pipe; against the faster anchor it takes well above it (the ratios
  above). Each entry still goes through the line editor, the screen and
  DOS, where awk copies the record into its output buffer.
- The machine these figures come from runs other work beside them; the
  ratios move by about a tenth from run to run.
DOC
cat "$out"
