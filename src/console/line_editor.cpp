#include "console/line_editor.hpp"

#include <algorithm>

#include "base/runtime_error.hpp"
#include "console/line_keys.hpp"
#include "console/line_view.hpp"

namespace vornel::console {

using base::raise_error;
using base::RuntimeError;
using base::Text;
namespace err = base::err;

namespace {

// The cursor while a key is awaited: an underline in overwrite mode, a
// half-height block in insert mode; the monochrome adapter has 14 scan lines.
constexpr platform::CursorShape kOverwriteCursor{7, 7};
constexpr platform::CursorShape kInsertCursor{4, 7};
constexpr platform::CursorShape kMonochromeOverwriteCursor{12, 12};
constexpr platform::CursorShape kMonochromeInsertCursor{4, 12};
constexpr std::uint8_t kMonochromeMode = 7;

bool is_word_character(unsigned char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// The start of the word before `index`, skipping the non-word characters
// in between.
std::size_t word_left_of(std::string_view line, std::size_t index) {
  while (index > 0 && !is_word_character(line[index - 1])) --index;
  while (index > 0 && is_word_character(line[index - 1])) --index;
  return index;
}

// The start of the next word after the one at `index`.
std::size_t word_right_of(std::string_view line, std::size_t index) {
  while (index < line.size() && is_word_character(line[index])) ++index;
  while (index < line.size() && !is_word_character(line[index])) ++index;
  return index;
}

}  // namespace

// One call of read_line: the line, the editing cursor, insert mode, the
// typed characters not yet put in, and the line on the screen.
class LineEditor::Session {
 public:
  Session(platform::Platform platform, Screen& screen)
      : platform_(platform),
        screen_(screen),
        from_keyboard_(screen.input_is_console()),
        echo_(screen.output_is_console() || from_keyboard_),
        enhanced_(from_keyboard_ && has_enhanced_keyboard(platform.keyboard)),
        monochrome_(from_keyboard_ && platform.video.mode().mode == kMonochromeMode),
        view_(screen) {}

  Text run() {
    // A prompt that ended exactly at the right edge gets its row break now.
    if (echo_) view_.place(line_, 0);
    for (;;) {
      const EditKey key = next_key();
      if (key.edit == Edit::character) {
        take(key.ch);
        continue;
      }
      put_pending();
      if (ends_insert(key.edit)) insert_ = false;
      switch (key.edit) {
        case Edit::finish:
          finish();
          return line_;
        case Edit::brk:
          to_end();
          throw RuntimeError::brk();
        case Edit::end_of_input:
          to_end();
          raise_error(err::input_past_end);
        default:
          apply(key.edit);
      }
    }
  }

 private:
  static bool has_enhanced_keyboard(platform::Keyboard& keyboard) {
    const std::uint8_t model = keyboard.model_byte();
    return (model <= 0xFC || model == 0xFE) && (keyboard.keyboard_flags() & 0x10);
  }

  EditKey next_key() { return from_keyboard_ ? key_from_keyboard() : key_from_input(); }

  EditKey key_from_keyboard() {
    for (;;) {
      if (!platform_.keyboard.key_waiting(enhanced_)) {
        // Nothing more is waiting: what was typed goes in and is shown.
        put_pending();
        show_cursor();
      }
      if (auto key = key_of_word(platform_.keyboard.read_key(enhanced_), enhanced_)) return *key;
    }
  }

  EditKey key_from_input() {
    std::uint8_t byte = 0;
    const auto got = platform_.dos.read(0, std::span(&byte, 1));
    if (!got.ok() || got.value == 0) return {Edit::end_of_input};
    return key_of_byte(byte);
  }

  void show_cursor() {
    if (insert_) {
      screen_.show_cursor(monochrome_ ? kMonochromeInsertCursor : kInsertCursor);
    } else {
      screen_.show_cursor(monochrome_ ? kMonochromeOverwriteCursor : kOverwriteCursor);
    }
  }

  // A typed character waits with the others; a seventeenth sends the
  // sixteen waiting ones in first.
  void take(std::uint8_t ch) {
    if (pending_.size() == kMaxPending) put_pending();
    pending_ += static_cast<char>(ch);
  }

  void put_pending() {
    if (pending_.empty()) return;
    put(pending_);
    pending_.clear();
  }

  void apply(Edit edit) {
    switch (edit) {
      case Edit::word_left:
        return move_to(word_left_of(line_, cursor_));
      case Edit::word_right:
        return move_to(word_right_of(line_, cursor_));
      case Edit::cursor_left:
        if (cursor_ > 0) move_to(cursor_ - 1);
        return;
      case Edit::cursor_right:
        // At the end of the line it types a blank.
        return cursor_ < line_.size() ? move_to(cursor_ + 1) : put(" ");
      case Edit::cursor_start:
        return move_to(0);
      case Edit::cursor_end:
        return move_to(line_.size());
      case Edit::delete_left:
        // At the start of the line it takes the character under the cursor.
        if (!line_.empty()) erase(cursor_ > 0 ? cursor_ - 1 : 0, 1);
        return;
      case Edit::delete_at_cursor:
        if (cursor_ < line_.size()) erase(cursor_, 1);
        return;
      case Edit::erase_to_end:
        return erase(cursor_, line_.size() - cursor_);
      case Edit::erase_line:
        return erase(0, line_.size());
      case Edit::tab:
        // Tab stops count from the start of the line.
        return put(std::string(8 - cursor_ % 8, ' '));
      case Edit::toggle_insert:
        insert_ = !insert_;
        return;
      case Edit::bell:
        return screen_.bell();
      default:
        return;
    }
  }

  // Puts one batch of characters in at the cursor, or refuses it whole with
  // one bell when the line would grow beyond its limit.
  void put(std::string_view chars) {
    const std::size_t length = line_.size();
    const std::size_t grown =
        insert_ ? length + chars.size() : std::max(length, cursor_ + chars.size());
    if (grown > kMaxLine) return screen_.bell();
    if (insert_) {
      line_.insert(cursor_, chars);
    } else {
      line_.replace(cursor_, std::min(chars.size(), length - cursor_), chars);
    }
    const std::size_t from = cursor_;
    cursor_ += chars.size();
    if (echo_) view_.rewrite(line_, from, length, cursor_);
  }

  void erase(std::size_t from, std::size_t count) {
    const std::size_t length = line_.size();
    line_.erase(from, count);
    cursor_ = from;
    if (echo_) view_.rewrite(line_, from, length, cursor_);
  }

  void move_to(std::size_t index) {
    cursor_ = index;
    if (echo_) view_.place(line_, cursor_);
  }

  // The cursor to the end of the line, rewriting the tail on the way.
  void to_end() {
    const std::size_t from = cursor_;
    cursor_ = line_.size();
    if (echo_) view_.rewrite(line_, from, line_.size(), cursor_);
  }

  void finish() {
    if (screen_.output_is_console()) return to_end();
    // Standard output receives the whole line behind its prompt, as the
    // transcript of the entry; the screen, where the keyboard's echo went,
    // keeps its cursor where Enter found it.
    platform_.dos.write_each(
        1, std::span(reinterpret_cast<const std::uint8_t*>(line_.data()), line_.size()));
  }

  platform::Platform platform_;
  Screen& screen_;
  const bool from_keyboard_;
  const bool echo_;
  const bool enhanced_;
  const bool monochrome_;
  LineView view_;
  Text line_;
  std::string pending_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

LineEditor::LineEditor(platform::Platform platform, Screen& screen)
    : platform_(platform), screen_(screen) {}

Text LineEditor::read_line() {
  return Session(platform_, screen_).run();
}

}  // namespace vornel::console
