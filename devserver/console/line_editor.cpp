#include "devserver/console/line_editor.h"

#include <cstdio>
#include <cstdlib>

#include <readline/history.h>
#include <readline/readline.h>

namespace devserver::console {
namespace {

LineEditor* active_editor = nullptr;

}  // namespace

LineEditor::LineEditor(const char* prompt, LineHandler on_line) : on_line_(std::move(on_line)) {
  active_editor = this;
  rl_readline_name = "horolane-devserver";
  // The server's own signal handling stops it cleanly; readline must not take the signals.
  rl_catch_signals = 0;
  // Tab completion would offer file names, which no command takes.
  rl_inhibit_completion = 1;
  rl_callback_handler_install(prompt, &LineEditor::OnLine);
}

LineEditor::~LineEditor() {
  rl_callback_handler_remove();
  active_editor = nullptr;
}

bool LineEditor::ReadAvailable() {
  rl_callback_read_char();
  return !ended_;
}

void LineEditor::PrintAbove(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  rl_clear_visible_line();
  for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  rl_on_new_line();
  rl_redisplay();
}

void LineEditor::Suspend() {
  if (ended_) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);
  rl_deprep_terminal();
}

void LineEditor::Resume() {
  if (ended_) return;
  // Readline prepares a terminal only when it believes it unprepared.
  rl_deprep_terminal();
  rl_prep_terminal(1);
  rl_on_new_line();
  rl_forced_update_display();
}

void LineEditor::OnLine(char* line) {
  LineEditor* editor = active_editor;
  if (line == nullptr) {
    // End of input (Ctrl-D): what follows starts on a line of its own.
    std::fputc('\n', stdout);
    rl_callback_handler_remove();
    editor->ended_ = true;
    return;
  }
  std::string text(line);
  std::free(line);
  if (!text.empty()) add_history(text.c_str());
  editor->on_line_(std::move(text));
}

}  // namespace devserver::console
