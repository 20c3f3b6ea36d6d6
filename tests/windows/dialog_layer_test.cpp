// The dialog layer on its own: binding, event-table dispatch, default handling, modal ends,
// centring and ownership, with a test template and a dialog whose handlers record what ran.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/button.h"
#include "win32/combo_box.h"
#include "win32/dialog.h"
#include "win32/win_app.h"

namespace {

constexpr int TEST_TEMPLATE = 200;
constexpr int INNER_TEMPLATE = 201;
constexpr int GO = 301;
constexpr int BOX = 302;
constexpr int COMBO = 303;
// A message of the test's own, posted from OnInitDialog so that a script starts only after
// initialisation has returned and the modal loop is fetching messages.
constexpr UINT RUN_SCRIPT = WM_APP + 1;

class TestApp : public CWinApp {};
TestApp app;

class InnerBox : public CDialog {
 public:
  InnerBox() : CDialog(INNER_TEMPLATE) {}
  // Has to be set before DoModal: when it is empty, OnRunScript does nothing and no script is
  // there to end the box.
  std::function<void(InnerBox&)> whileUp;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent: a sent message would run the script at once, inside OnInitDialog.
    PostMessageA(window(), RUN_SCRIPT, 0, 0);
    return true;
  }
  std::optional<LRESULT> onEvent(const Message& m) override {
    static const EventEntry<InnerBox> events[] = {{RUN_SCRIPT, 0, 0, &InnerBox::OnRunScript}};
    return dispatchEvent(*this, events, m);
  }

 private:
  void OnRunScript() {
    if (whileUp) whileUp(*this);
  }
};

// Runs `script` from inside its modal run; the script ends the run when it wants.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(std::function<void(TestDialog&)> script)
      : CDialog(TEST_TEMPLATE), m_script(std::move(script)) {}

  // One entry for each recorded step, in the order they happened; a test compares the whole list
  // once DoModal has returned, so an extra, missing or swapped call shows.
  std::vector<std::string> ran;
  CButton go, box;
  CComboBox combo;
  // A predefined system icon, loaded with a null instance. It is shared, so the dialog does not
  // destroy it.
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));

  // SendMessageA returns only when the message has been handled, so a script can rely on a
  // handler's effects, or check its result, on the very next line.
  LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(window(), message, wParam, lParam);
  }

 protected:
  void bindControls(const ControlBinder& bind) override {
    bind(COMBO, combo);
    bind(GO, go);
    bind(BOX, box);
  }
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    ran.emplace_back("init");
    PostMessageA(window(), RUN_SCRIPT, 0, 0);
    return true;
  }
  std::optional<LRESULT> onEvent(const Message& m) override {
    // GO has two entries for the same click on purpose: if dispatch went on past the first match,
    // "go again" would appear in `ran`. The handlers also differ in shape, taking nothing, taking
    // a command or returning an icon.
    static const EventEntry<TestDialog> events[] = {
        {RUN_SCRIPT, 0, 0, &TestDialog::OnRunScript},
        {WM_COMMAND, BN_CLICKED, GO, &TestDialog::OnGo},
        {WM_COMMAND, BN_CLICKED, GO, &TestDialog::OnGoAgain},
        {WM_COMMAND, BN_CLICKED, BOX, &TestDialog::OnBoxToDefault},
        {WM_SYSCOMMAND, 0, 0, &TestDialog::OnSysCommand},
        {WM_QUERYDRAGICON, 0, 0, &TestDialog::OnQueryDragIcon},
    };
    return dispatchEvent(*this, events, m);
  }

 private:
  void OnRunScript() { m_script(*this); }
  void OnGo() { ran.emplace_back("go"); }
  void OnGoAgain() { ran.emplace_back("go again"); }
  void OnBoxToDefault() {
    ran.emplace_back("box");
    passToDefault();
  }
  void OnSysCommand(unsigned command) {
    ran.push_back("system command " + std::to_string(command));
    // Hands the command on to the default handling; the test that sends SC_CLOSE and expects
    // IDCANCEL depends on this call.
    CDialog::OnSysCommand(command);
  }
  HICON OnQueryDragIcon() const { return icon; }

  // Called without a check for emptiness, so each test must supply a script; calling an empty
  // std::function throws.
  std::function<void(TestDialog&)> m_script;
};

// Works in screen coordinates, so centres of different windows can be compared. The halving drops
// a remainder: edges 20 and 321 give 170.
POINT centreOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(DialogLayer, BindsControlsAndDispatchesToTheFirstMatchingEntry) {
  TestDialog dialog([](TestDialog& d) {
    EXPECT_EQ(GetDlgCtrlID(d.combo.window()), COMBO);
    EXPECT_EQ(GetDlgCtrlID(d.go.window()), GO);
    EXPECT_EQ(GetDlgCtrlID(d.box.window()), BOX);

    d.send(WM_COMMAND, MAKEWPARAM(GO, BN_CLICKED), reinterpret_cast<LPARAM>(d.go.window()));
    // The low word carries the control's id and the high word the notification. This one has GO's
    // id but no entry for its code, so it must leave no trace in `ran`.
    d.send(WM_COMMAND, MAKEWPARAM(GO, BN_SETFOCUS), reinterpret_cast<LPARAM>(d.go.window()));
    d.send(WM_COMMAND, MAKEWPARAM(BOX, BN_CLICKED), reinterpret_cast<LPARAM>(d.box.window()));
    // An unused command id reaches the typed handler, then the system's default, harmlessly.
    d.send(WM_SYSCOMMAND, 0x0130);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the message result carries the icon
    EXPECT_EQ(reinterpret_cast<HICON>(d.send(WM_QUERYDRAGICON)), d.icon)
        << "the icon is the message's own result";
    // 42 is neither IDOK nor IDCANCEL, so getting it back from DoModal shows that the script's own
    // value came through.
    d.EndDialog(42);
  });

  EXPECT_EQ(dialog.DoModal(), 42);
  // Five messages after "init" leave three entries: the focus notice matches nothing and the icon
  // query records nothing. Command 0x0130 is 256 + 48, hence 304.
  EXPECT_EQ(dialog.ran, (std::vector<std::string>{"init", "go", "box", "system command 304"}));
  EXPECT_EQ(dialog.window(), nullptr);
}

TEST(DialogLayer, CountsOnlyAnExactlyCheckedBoxAsCheckedAndTalksToTheComboIn8BitText) {
  TestDialog dialog([](TestDialog& d) {
    // The indeterminate state is nonzero too, so a check for "not zero" would pass the first two
    // cases and fail the third.
    const struct {
      int state;
      bool checked;
    } cases[] = {{BST_CHECKED, true}, {BST_UNCHECKED, false}, {BST_INDETERMINATE, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.state);
      d.box.SetCheck(c.state);
      EXPECT_EQ(d.box.isChecked(), c.checked);
    }

    // The literal is split because a hexadecimal escape takes every hex digit after it: unsplit,
    // the "f" would become part of the escape.
    const char latin1[] =
        "Pr\xfc"
        "fplatz";  // a byte above 0x7F passes through unchanged
    d.combo.AddString("Beta");
    d.combo.AddString(latin1);
    d.combo.AddString("Alpha");
    EXPECT_EQ(d.combo.GetCurSel(), CB_ERR);
    // The list sorts its entries, so the position is looked up, not assumed; -1 starts the search
    // at the first entry.
    const int index = static_cast<int>(
        SendMessageA(d.combo.window(), CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(latin1)));
    // Checked before the copy, because nine characters and the terminator fill the ten bytes of
    // `text` exactly.
    ASSERT_EQ(d.combo.GetLBTextLen(index), 9);
    char text[10] = {};
    d.combo.GetLBText(index, text);
    EXPECT_STREQ(text, latin1);
    d.combo.GetLBText(0, text);
    EXPECT_STREQ(text, "Alpha") << "the list sorts its entries";
    d.combo.ResetContent();
    EXPECT_EQ(SendMessageA(d.combo.window(), CB_GETCOUNT, 0, 0), 0);
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK) << "the dialog was made and its checks ran";
}

TEST(DialogLayer, CancelAndOkEndTheRunWithTheirResult) {
  // TestDialog's table has no entry for either id, so the result has to come from the base class's
  // handling.
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    TestDialog dialog(
        [button](TestDialog& d) { d.send(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED)); });
    EXPECT_EQ(dialog.DoModal(), button);
  }
  TestDialog closed([](TestDialog& d) { d.send(WM_SYSCOMMAND, SC_CLOSE); });
  EXPECT_EQ(closed.DoModal(), IDCANCEL) << "the close command cancels";
}

TEST(DialogLayer, CentresOnTheScreenAndABoxWithoutParentOverTheMainWindow) {
  TestDialog dialog([](TestDialog& main) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const POINT centre = centreOf(main.window());
    const POINT screenCentre = {(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    // This test is DPI-aware (its manifest says so), so the rectangles are physical pixels at
    // any display scaling; Windows centres to the pixel and each centre rounds down: within 1.
    EXPECT_NEAR(centre.x, screenCentre.x, 1);
    EXPECT_NEAR(centre.y, screenCentre.y, 1);

    // Away from the centre, so that a box centred on the screen would show.
    SetWindowPos(main.window(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);

    // Made without a parent and run from inside the main dialog's script, so two modal runs are
    // nested: the inner one must end before the outer script goes on.
    InnerBox box;
    box.whileUp = [&main](InnerBox& inner) {
      EXPECT_EQ(GetWindow(inner.window(), GW_OWNER), main.window());
      EXPECT_FALSE(IsWindowEnabled(main.window())) << "the owner takes no input meanwhile";
      const POINT outer = centreOf(main.window());
      const POINT over = centreOf(inner.window());
      EXPECT_NEAR(over.x, outer.x, 1);
      EXPECT_NEAR(over.y, outer.y, 1);
      inner.EndDialog(IDOK);
    };
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_TRUE(IsWindowEnabled(main.window()));
    main.EndDialog(IDOK);
  });
  // Set before the run, so that the inner box can find its owner, and cleared afterwards because
  // `app` outlives this local dialog.
  app.setMainWindow(&dialog);
  EXPECT_EQ(dialog.DoModal(), IDOK) << "the dialog was made and its checks ran";
  app.setMainWindow(nullptr);
}

}  // namespace
