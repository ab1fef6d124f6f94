#include "console/line_editor.hpp"

#include "lifetime/runtime_error.hpp"

namespace vornel {

namespace {

constexpr platform::CursorShape kOverwriteCursor{7, 7};
constexpr platform::CursorShape kInsertCursor{4, 7};

// What a key asks the editor to do.
enum class Action {
  character,
  cursor_left,
  cursor_right,
  cursor_start,
  cursor_end,
  delete_left,
  delete_at_cursor,
  erase_line,
  toggle_insert,
  bell,
  nothing,
  finish,
  brk,
};

struct Key {
  Action action = Action::nothing;
  unsigned char ch = 0;
};

Key control_key(unsigned char ch) {
  switch (ch) {
    case 0x03:
      return {Action::brk};
    case 0x08:
      return {Action::delete_left};
    case 0x0A:
      return {Action::nothing};
    case 0x0B:
      return {Action::cursor_start};
    case 0x0D:
      return {Action::finish};
    case 0x0E:
      return {Action::cursor_end};
    case 0x12:
      return {Action::toggle_insert};
    case 0x15:
    case 0x1B:
      return {Action::erase_line};
    case 0x1C:
      return {Action::cursor_right};
    case 0x1D:
      return {Action::cursor_left};
    case 0x07:
    case 0x0C:
    case 0x1E:
    case 0x1F:
      return {Action::bell};
    default:
      return {Action::character, ch};
  }
}

Key extended_key(unsigned char scan) {
  switch (scan) {
    case 0x4B:
      return {Action::cursor_left};
    case 0x4D:
      return {Action::cursor_right};
    case 0x47:
      return {Action::cursor_start};
    case 0x4F:
      return {Action::cursor_end};
    case 0x52:
      return {Action::toggle_insert};
    case 0x53:
      return {Action::delete_at_cursor};
    case 0x48:
    case 0x50:
      return {Action::bell};
    default:
      return {Action::nothing};
  }
}

}  // namespace

// One call of read_line: the line, the editing cursor and the screen place
// where the line is shown.
class LineEditor::Session {
 public:
  Session(platform::Platform platform, Screen& screen)
      : platform_(platform),
        screen_(screen),
        from_keyboard_(screen.input_is_console()),
        echo_(screen.output_is_console() || from_keyboard_),
        start_row_(screen.row()),
        start_column_(screen.column()) {}

  Text run() {
    for (;;) {
      const Key key = next_key();
      switch (key.action) {
        case Action::finish:
          finish();
          return line_;
        case Action::brk:
          move_to(line_.size());
          throw RuntimeError::brk();
        default:
          apply(key);
      }
    }
  }

 private:
  Key next_key() {
    if (!from_keyboard_) {
      std::uint8_t byte[1];
      const auto got = platform_.dos.read(0, byte);
      if (!got.ok() || got.value == 0) {
        move_to(line_.size());
        raise_error(err::input_past_end);
      }
      if (byte[0] == 0x00) return {Action::character, 0xFE};
      return control_key(byte[0]);
    }
    screen_.show_cursor(insert_ ? kInsertCursor : kOverwriteCursor);
    const platform::KeyWord word = platform_.keyboard.read_key(enhanced());
    screen_.hide_cursor();
    if (word == 0x0000) return {Action::brk};
    const unsigned char ch = word & 0xFF;
    if (ch == 0x00 || (enhanced() && (ch == 0xE0 || ch == 0xF0) && (word >> 8) != 0)) {
      return extended_key(static_cast<unsigned char>(word >> 8));
    }
    if (ch == 0xFD) return {Action::nothing};
    return control_key(ch);
  }

  bool enhanced() {
    const std::uint8_t model = platform_.keyboard.model_byte();
    return (model <= 0xFC || model == 0xFE) && (platform_.keyboard.keyboard_flags() & 0x10);
  }

  void apply(const Key& key) {
    switch (key.action) {
      case Action::character:
        put_characters(std::string(1, static_cast<char>(key.ch)));
        return;
      case Action::cursor_left:
        insert_ = false;
        if (cursor_ > 0) move_to(cursor_ - 1);
        return;
      case Action::cursor_right:
        insert_ = false;
        if (cursor_ < line_.size()) {
          move_to(cursor_ + 1);
        } else {
          put_characters(" ");
        }
        return;
      case Action::cursor_start:
        insert_ = false;
        move_to(0);
        return;
      case Action::cursor_end:
        insert_ = false;
        move_to(line_.size());
        return;
      case Action::delete_left:
        if (cursor_ > 0) {
          erase(cursor_ - 1, 1);
        } else if (!line_.empty()) {
          erase(0, 1);
        }
        return;
      case Action::delete_at_cursor:
        if (cursor_ < line_.size()) erase(cursor_, 1);
        return;
      case Action::erase_line:
        insert_ = false;
        erase(0, line_.size());
        return;
      case Action::toggle_insert:
        insert_ = !insert_;
        return;
      case Action::bell:
        screen_.bell();
        return;
      default:
        return;
    }
  }

  // Puts characters into the line at the cursor, or refuses them all with
  // the bell when the line would grow beyond its limit.
  void put_characters(const std::string& chars) {
    const std::size_t n = chars.size();
    const std::size_t length = line_.size();
    const std::size_t grown = insert_ ? length + n : (cursor_ + n > length ? cursor_ + n : length);
    if (grown > kMaxLine) {
      screen_.bell();
      return;
    }
    const std::size_t from = cursor_;
    if (insert_) {
      line_.insert(cursor_, chars);
    } else {
      line_.replace(cursor_, std::min(n, length - cursor_), chars);
    }
    redraw(from, length, cursor_ + n);
  }

  void erase(std::size_t from, std::size_t count) {
    const std::size_t old_length = line_.size();
    line_.erase(from, count);
    redraw(from, old_length, from);
  }

  // Rewrites the line from `from` to its end, blanks over what a shorter
  // line no longer covers, and puts the cursor at `cursor`.
  void redraw(std::size_t from, std::size_t old_length, std::size_t cursor) {
    if (echo_) {
      place(from);
      for (std::size_t i = from; i < line_.size(); ++i) {
        screen_.put_on_screen(static_cast<unsigned char>(line_[i]), true);
      }
      for (std::size_t i = line_.size(); i < old_length; ++i) screen_.put_on_screen(' ', true);
      anchor_after(std::max(old_length, line_.size()));
    }
    cursor_ = cursor;
    if (echo_) place(cursor_);
  }

  // Works out where the line starts from where the screen cursor stands
  // after index `index` was written (the screen may have scrolled).
  void anchor_after(std::size_t index) {
    const long width = screen_.width();
    const long at = (screen_.row() - 1) * width + (screen_.column() - 1);
    const long start = at - static_cast<long>(index);
    start_row_ = static_cast<int>(start >= 0 ? start / width + 1 : 1);
    start_column_ = static_cast<int>(start >= 0 ? start % width + 1 : 1);
  }

  // Puts the screen cursor on the place of line index `index`; a place just
  // past the bottom row is made by writing the character there and stepping
  // back onto it.
  void place(std::size_t index) {
    const long width = screen_.width();
    const long linear = (start_column_ - 1) + static_cast<long>(index);
    int row = start_row_ + static_cast<int>(linear / width);
    int column = static_cast<int>(linear % width) + 1;
    if (column == 1 && row > start_row_ && index == line_.size() && row > screen_.bottom()) {
      row -= 1;
      column = screen_.width() + 1;
    }
    if (row > screen_.bottom()) row = screen_.bottom();
    screen_.place_cursor(row, column);
    if (column == screen_.width() + 1) {
      const unsigned char under = index < line_.size() ? line_[index] : ' ';
      screen_.put_on_screen(under, true);
      anchor_after(index + 1);
      place(index);
    }
  }

  void move_to(std::size_t index) {
    cursor_ = index;
    if (echo_) place(index);
  }

  void finish() {
    if (echo_) move_to(line_.size());
    if (!screen_.output_is_console()) {
      // The finished entry goes to standard output behind its prompt, so that
      // it holds a transcript of the dialogue.
      for (unsigned char ch : line_) {
        const std::uint8_t byte[1] = {ch};
        platform_.dos.write(1, byte);
      }
    }
  }

  platform::Platform platform_;
  Screen& screen_;
  bool from_keyboard_;
  bool echo_;
  Text line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int start_row_;
  int start_column_;
};

LineEditor::LineEditor(platform::Platform platform, Screen& screen)
    : platform_(platform), screen_(screen) {}

Text LineEditor::read_line() {
  return Session(platform_, screen_).run();
}

}  // namespace vornel
