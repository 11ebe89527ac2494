// The dialog answer queue a test fills, and the choice between it and the real chooser.
#include <deque>

#include "platform/shell/dialog_host.h"

namespace {

struct Answer {
  bool chosen;
  std::string path;
  DWORD filter_index;
};

bool g_queueOn = false;
std::deque<Answer> g_answers;
std::vector<PlatformDialogRecord> g_log;

class QueuedDialog final : public shell_internal::Dialog {
 public:
  // The index is read before the push, so it is the position of this dialog's own record in g_log.
  explicit QueuedDialog(const PlatformDialogRecord& request) : index_(g_log.size()) { g_log.push_back(request); }

  void Show() override {}
  bool Wait(std::string* path, DWORD* filter_index) override {
    // An empty queue answers as a cancel at once, so a caller that shows the dialog again after a
    // refusal cannot loop forever.
    if (g_answers.empty()) return false;
    Answer a = g_answers.front();
    g_answers.pop_front();
    if (!a.chosen) return false;
    *path = a.path;
    // With three filters, an answer of 2 selects filter 2, while 0 or 5 falls back to the filter
    // the dialog opened on.
    if (PlatformDialogRecord* r = Record()) {
      *filter_index = a.filter_index && a.filter_index <= r->filters.size() ? a.filter_index : r->filter_index;
    }
    return true;
  }
  void SelectFolder(const std::string& path) override {
    if (PlatformDialogRecord* r = Record()) r->selection = path;
  }
  // The size is fixed and only the position moves: placed at (100, 50), the dialog reports right
  // 520 and bottom 530.
  bool Rect(RECT* rect) override {
    PlatformDialogRecord* r = Record();
    if (!r) return false;
    *rect = {r->position.x, r->position.y, r->position.x + kPlatformQueuedDialogWidth,
             r->position.y + kPlatformQueuedDialogHeight};
    return true;
  }
  void Place(int x, int y, bool move, bool topmost) override {
    PlatformDialogRecord* r = Record();
    if (!r) return;
    if (move) r->position = {x, y};
    // Both marks stick: a later call that does not move the dialog or raise it leaves them set.
    r->placed = r->placed || move;
    r->topmost = r->topmost || topmost;
  }
  void Refuse(const char*) override {}

 private:
  // The record stays reachable while the test has not taken the log.
  PlatformDialogRecord* Record() { return index_ < g_log.size() ? &g_log[index_] : nullptr; }
  size_t index_;
};

}  // namespace

void PlatformUseDialogQueue(bool on) {
  g_queueOn = on;
  // Unused answers are dropped so they cannot reach a later test; the log stays until it is taken.
  if (!on) g_answers.clear();
}

void PlatformQueueDialogAnswer(const std::string& path, DWORD filter_index) {
  g_answers.push_back({true, path, filter_index});
}

void PlatformQueueDialogCancel() { g_answers.push_back({false, "", 0}); }

std::vector<PlatformDialogRecord> PlatformTakeDialogLog() {
  std::vector<PlatformDialogRecord> log;
  // The swap empties g_log, so the next take returns only dialogs opened after this one.
  log.swap(g_log);
  return log;
}

namespace shell_internal {

std::unique_ptr<Dialog> OpenQueuedDialog(const PlatformDialogRecord& request) {
  if (!g_queueOn) return nullptr;
  return std::make_unique<QueuedDialog>(request);
}

std::unique_ptr<Dialog> OpenDialog(const PlatformDialogRecord& request) {
  // The queue is asked first, so GTK is not started here while the queue is on.
  if (std::unique_ptr<Dialog> queued = OpenQueuedDialog(request)) return queued;
  return OpenGtkDialog(request);
}

}  // namespace shell_internal
