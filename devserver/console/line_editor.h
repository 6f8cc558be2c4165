#pragma once

#include <functional>
#include <string>
#include <vector>

namespace devserver::console {

// GNU readline in its callback mode, so that the console's thread can wait on the terminal
// and on other work at once. Readline's state is global: one editor at a time.
class LineEditor {
 public:
  using LineHandler = std::function<void(std::string line)>;

  LineEditor(const char* prompt, LineHandler on_line);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  // Gives the terminal back as it was found.
  ~LineEditor();

  // Takes what the terminal has typed; false once input has ended.
  bool ReadAvailable();
  // Prints finished lines above the prompt and the line being typed, which stay as they were.
  void PrintAbove(const std::vector<std::string>& lines);
  // Before the process stops (Ctrl-Z): the terminal back in the mode the shell expects.
  void Suspend();
  // After it is continued (`fg`): the editor's mode again, whatever the shell left, and the
  // prompt with the line being typed drawn afresh.
  void Resume();

 private:
  static void OnLine(char* line);

  LineHandler on_line_;
  bool ended_ = false;
};

}  // namespace devserver::console
