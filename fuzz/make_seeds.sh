#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/, from the
# fixtures of the tests: configuration files, number texts, file names, key
# sequences and key scripts, each in the input layout its target reads (see
# the comment at the top of each target). Run it again after changing a
# layout; the corpora are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf corpus
n=0
# seed <target> <printf format of the bytes>
seed() {
  mkdir -p "corpus/$1"
  n=$((n + 1))
  printf -- "$2" >"corpus/$1/seed-$n"
}

# Configuration files of the end-to-end tests; the first byte makes the third
# field a number (bit 2), or every field a text.
for cfg in 'NODES\\\r\nThe Sysop\r\n8\r\n' 'NODES\\,The Sysop,8\r\n' 'NODES\\\r\nThe Sysop\r\n8' \
  'NODES\\\r\nThe Sysop\r\n8\r\n\x1ajunk, never read\r\n' 'NODES\\\r\n"Smith, John"\r\n8\r\n' \
  'NODES\\\r\nThe Sysop\r\n8 nodes\r\n' 'NODES\\\r\nThe Sysop\r\nten\r\n' \
  'NODES\\\t\r\nThe Sysop\r\n12abc\r\n' 'NODES\\\n\nThe Sysop\r\n1e2\r\n'; do
  seed config_fields "\x04$cfg"
  seed config_fields "\x00$cfg"
done

# Number texts of the conversion's unit tests.
for text in '3abc' ' 3' '3 4' '- 2' '1 E 2' '&H10' '&h1f' '&O17' '&17' '&HFFFF&' '&H-10' '1e2' \
  '2D3' '1E-2' '.' '-0' '1.2.3' '5%%' '5!' '40000%%' '2147483648&' '1.7976931348623157E308' \
  '4.9E-324' '123456789012345678901234' '0.000000000000000000001' '1D-400' '\r1.5' '1.5 '; do
  seed text_to_number "$text"
done

# Singles: 0, 1, -2, 0.1, 12345678, the smallest denormal, the largest single.
for bits in '\x00\x00\x00\x00' '\x00\x00\x80\x3f' '\x00\x00\x00\xc0' '\xcd\xcc\xcc\x3d' \
  '\x4e\x61\x3c\x4b' '\x01\x00\x00\x00' '\xff\xff\x7f\x7f'; do
  seed number_to_text "$bits"
done

# File names of the unit tests, with the current directory WORK.
for name in 'oxvrnl.cfg' 'c:\\bbs\\page.001' 'C:\\BBS\\page.0012' 'NODES\\page.007' \
  '..\\page.001' 'C:\\BBS\\.\\page.001' 'C:/BBS/page.001' 'C:\\ABCDEFGHIJKLMNOP\\page.001' \
  'C:\\BBS\\page.001 2' 'C:\\BBS\\page.002.5' 'C:\\..\\page.001' 'C:\\BBS\\page.00*' \
  'LPT1:page.001' 'D:page.001' 'ABCD:X'; do
  seed file_names "\x00\x04WORK$name"
done
seed file_names '\x01\x04WORKD:page.001'

# Key sequences of the decoder's unit tests, once whole and once with a
# pause after the first byte, in UTF-8 (a settings byte 0 in front).
for keys in 'ab\x1b[Dc' '\x1b[A\x1b[B\x1bOD\x1b[1;5D\x1b[6;5~' '\x1b[7^\x1bOd' '\x1bOP\x1b[15~' \
  '\x1b' '\xc3\xa9\xe2\x96\x91' '\x1b[?1;2c\x1b]0;title\x07x' '\x1b[<0;1;1Mz' '\x7f\x08\t\r\n\x03'; do
  seed key_decoder "\x00\x00\x00\x00\x00\x00\x00\x00\x00$keys"
  seed key_decoder "\x00\x01\x00\x00\x00\x00\x00\x00\x00$keys"
done

# Key scripts of the line editor's tests: typed text, editing keys, Enter,
# and the same as redirected bytes.
seed line_editor '\x00\x00\x00a\x1eb\x30\x00\x4b\x00\x53x\x2d\x0d\x1c'
seed line_editor '\x04\x05\x0aH\x23i\x17\x00\x47\x00\x52!\x02\x00\x4f\x08\x0e\x0d\x1c'
seed line_editor '\x08\x18\x00w\x11o\x18\x00\x73\x00\x74\x1b\x01\x00\x75\x0d\x1c'
seed line_editor '\x01\x00\x00Hello\r3\rabc\x08d\n\r'
seed line_editor '\x03\x00\x00line one\r\x1a'

# Pagings: DOS 3.30, redirected input, the configuration of the tests; then
# typed at the keyboard on the screen, a full disk, a refused open, a
# critical condition at the write, DOS 2.0 and 1.0, little memory, NO87, a
# floating-point support that does not start, and a divide fault after the
# critical-error vector is set.
cfg='NODES\\\r\nThe Sysop\r\n8\r\n'
seed sim_program "\x03\x1e\x00\x00\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x03\x00\x00\x16\x00${cfg}3\x04\x0d\x1cH\x23i\x17\x0d\x1c"
seed sim_program "\x03\x1e\x00\x00\x01\x03\x01\x01\x00\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x00\x00\x01\x00\x02\x00\x05\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x02\x00\x01\x03\x01\x02\x00\x01\x16\x00${cfg}3\rHello\r"
seed sim_program "\x02\x00\x00\x00\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x01\x00\x00\x00\x00\x16\x00${cfg}0\r"
seed sim_program "\x03\x1e\x00\x01\x00\x01\x00\x08\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x00\x02\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x00\x04\x00\x16\x00${cfg}3\rHello\r"
seed sim_program "\x03\x1e\x00\x08\x24\x00\x16\x00${cfg}3\rHello\r"

# Terminals: 80x24 with the cursor at the bottom, 40 columns, 200x60; a
# paging's screen written and presented, scrolled, and a hidden cursor.
seed terminal_mirror '\x3c\x13\x18\x01\x00\x00\x00\x00\x05\x50>\x0eE\x0en\x0et\x0ee\x0er\x06'
seed terminal_mirror '\x00\x00\x00\x00\x01\x02\x08Hello\r\n\x06\x04\x00\x18\x07\x06'
seed terminal_mirror '\xb4\x37\x3b\x00\x00\x01\x05\x41\x1f\x02\x20Line\r\n\r\n\r\n\x06\x05\x20\x07\x06'

# The application keypad, then 8-bit characters and rxvt's keys in each of
# the other settings of the key decoder.
seed key_decoder '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1bOp\x1bO2x\x1bOM\x1b[1;5k'
for settings in '\x01' '\x02' '\x03' '\x04'; do
  seed key_decoder "$settings\x00\x00\x00\x00\x00\x00\x00\x00\xe9\xbd\xc3\xa9\xe9a\x1b[25~\x1b[23\$"
  seed key_decoder "$settings\x02\x00\x00\x00\x00\x00\x00\x00\xe9\xbdx\xf0\x9f\x98\xbd\x1b\xe9"
done

# A terminal 44 columns wide (a screen of 40) whose cursor stands beyond the
# screen's last column at start.
seed terminal_mirror '\x2c\xe4\x34\x3c'

# The extended type against the FPU: a product halfway between two values,
# one into the denormals, one beyond the largest value; roundings to double
# halfway and among the denormals; the smallest denormal double; the largest
# integer.
for operation in '\x00\xff\x3f\x00\x00\x00\x00\x00\x00\x00\xc0\xff\x3f\x01\x00\x00\x00\x00\x00\x00\x80' \
  '\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\xfe\x3f\x00\x00\x00\x00\x00\x00\x00\x80' \
  '\x00\xfe\x7f\xff\xff\xff\xff\xff\xff\xff\xff\x00\x40\x00\x00\x00\x00\x00\x00\x00\x80' \
  '\x01\xff\x3f\x00\x04\x00\x00\x00\x00\x00\x80' '\x01\xcc\x3b\x01\x00\x00\x00\x00\x00\x00\x80' \
  '\x02\x01\x00\x00\x00\x00\x00\x00\x00' '\x03\xff\xff\xff\xff\xff\xff\xff\xff'; do
  seed extended_vs_x87 "$operation"
done
