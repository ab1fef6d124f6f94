#include "console/entry.hpp"

#include <optional>
#include <vector>

#include "fields/field_scanner.hpp"

namespace vornel::console {

using base::Ending;
using base::Text;
using fields::After;
using fields::LineField;
using fields::text_field_of_line;

namespace {

// The fields of a line for the given number of targets, or none when the
// line does not fit them.
std::optional<std::vector<Text>> cut_fields(std::string_view line, std::size_t count) {
  std::vector<Text> fields;
  std::size_t position = 0;
  for (std::size_t i = 0; i < count; ++i) {
    LineField field = text_field_of_line(line, position);
    const After wanted = i + 1 < count ? After::comma : After::end_of_line;
    if (field.after != wanted) return std::nullopt;
    fields.push_back(std::move(field.text));
    position = field.position;
  }
  return fields;
}

}  // namespace

Text Entry::read_entry_line(std::string_view prompt) {
  screen_.show_text(prompt, Ending::none);
  Text line = editor_.read_line();
  screen_.line_end();
  if (!screen_.output_is_console() && screen_.input_is_console()) {
    // The echo went to the screen: its line ends there too.
    screen_.put_on_screen('\r', false);
  }
  return line;
}

void Entry::prompted_entry(std::string_view prompt, std::span<Text* const> targets) {
  for (;;) {
    const Text line = read_entry_line(prompt);
    if (auto fields = cut_fields(line, targets.size())) {
      for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = std::move((*fields)[i]);
      return;
    }
    screen_.line_end();
    screen_.show_text("Redo from start", Ending::line_end);
  }
}

void Entry::line_entry(std::string_view prompt, Text& target) {
  target = read_entry_line(prompt);
}

}  // namespace vornel::console
