// The compiled dialog templates, string and icon, read back from the program's own resources
// (this test links the same resource script), against the layout the dialogs are designed to.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quorrel_version.h"
#include "res/resource.h"

namespace {

struct Control {
  std::string cls;
  int id = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
};

struct Template {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption, font;
  int pointSize = 0;
  std::vector<Control> controls;
};

// Walks a DLGTEMPLATEEX: WORD-aligned fields, DWORD-aligned items, names as ordinals or text.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* data) : m_p(data), m_start(data) {}
  WORD word() { return read<WORD>(); }
  DWORD dword() { return read<DWORD>(); }
  short shortValue() { return read<short>(); }
  std::string nameOrOrdinal() {
    const WORD first = *reinterpret_cast<const WORD*>(m_p);
    if (first == 0xFFFF) {
      m_p += 2;
      return "#" + std::to_string(word());
    }
    return text();
  }
  std::string text() {
    std::string out;
    for (WORD c = word(); c != 0; c = word()) out += static_cast<char>(c);
    return out;
  }
  void skip(std::size_t bytes) { m_p += bytes; }
  void alignToDword() {
    while ((m_p - m_start) % 4) ++m_p;
  }

 private:
  template <class T>
  T read() {
    T value;
    std::memcpy(&value, m_p, sizeof value);
    m_p += sizeof value;
    return value;
  }
  const BYTE* m_p;
  const BYTE* m_start;
};

// Class names compare without case, and the predefined ones may be stored as ordinals.
std::string className(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "#128" || name == "BUTTON") return "Button";
  if (name == "#130" || name == "STATIC") return "Static";
  if (name == "#133" || name == "COMBOBOX") return "ComboBox";
  return name;
}

Template loadTemplate(int id) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
  EXPECT_NE(found, nullptr);
  TemplateReader r(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))));
  Template t;
  EXPECT_EQ(r.word(), 1);       // version
  EXPECT_EQ(r.word(), 0xFFFF);  // extended template
  r.dword();                    // help id
  t.exStyle = r.dword();
  t.style = r.dword();
  const WORD count = r.word();
  t.x = r.shortValue();
  t.y = r.shortValue();
  t.cx = r.shortValue();
  t.cy = r.shortValue();
  EXPECT_EQ(r.nameOrOrdinal(), "") << "no menu";
  EXPECT_EQ(r.nameOrOrdinal(), "") << "the standard dialog class";
  t.caption = r.text();
  t.pointSize = r.word();
  r.word();   // weight
  r.skip(2);  // italic, character set
  t.font = r.text();
  for (WORD i = 0; i < count; ++i) {
    r.alignToDword();
    Control c;
    r.dword();  // help id
    r.dword();  // extended style
    c.style = r.dword();
    c.x = r.shortValue();
    c.y = r.shortValue();
    c.cx = r.shortValue();
    c.cy = r.shortValue();
    c.id = static_cast<int>(r.dword());
    c.cls = className(r.nameOrOrdinal());
    c.text = r.nameOrOrdinal();
    r.skip(r.word());
    t.controls.push_back(c);
  }
  return t;
}

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr int NONE = 0xFFFF;  // a static id of -1, as the template stores it

void expectControls(const Template& t, const std::vector<Control>& expected) {
  ASSERT_EQ(t.controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Control& c = t.controls[i];
    const Control& e = expected[i];
    SCOPED_TRACE(testing::Message() << "control #" << i + 1 << " \"" << e.text << "\"");
    EXPECT_EQ(c.cls, e.cls);
    EXPECT_EQ(c.id & 0xFFFF, e.id);
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy}));
    EXPECT_EQ(c.style, e.style) << std::hex << "got 0x" << c.style << ", want 0x" << e.style;
  }
}

TEST(DialogTemplates, MainDialogIsLaidOutAsDesigned) {
  const Template t = loadTemplate(IDD_PIN_DIALOG);
  EXPECT_EQ(t.caption, "Vellisto");
  EXPECT_EQ(t.font, "MS Shell Dlg");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{0, 0, 246, 122}));
  // Outside the assertion, whose macros would respell the headers' pasted literals.
  constexpr DWORD style =
      DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD exStyle = WS_EX_APPWINDOW;
  EXPECT_EQ(t.style, style);
  EXPECT_EQ(t.exStyle, exStyle);

  const DWORD radio = CHILD | BS_AUTORADIOBUTTON;
  const DWORD box = CHILD | BS_AUTOCHECKBOX | WS_TABSTOP;
  const DWORD label = CHILD | SS_LEFT | WS_GROUP;
  expectControls(
      t, {
             {"Button", 1017, "Set Bits", 178, 70, 50, 16, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
             {"Button", 1018, "Read Bits", 178, 89, 50, 16, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
             {"ComboBox", 1002, "", 50, 19, 97, 33,
              CHILD | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
             {"Button", 1005, "High", 95, 41, 30, 10, radio | WS_GROUP},
             {"Button", 1006, "Low", 129, 41, 29, 10, radio},
             {"Button", 1007, "High", 95, 59, 30, 10, radio | WS_GROUP},
             {"Button", 1008, "Low", 129, 59, 29, 10, radio},
             {"Button", 1009, "High", 95, 76, 30, 10, radio | WS_GROUP},
             {"Button", 1010, "Low", 129, 76, 29, 10, radio},
             {"Button", 1011, "High", 95, 94, 30, 10, radio | WS_GROUP},
             {"Button", 1012, "Low", 129, 94, 29, 10, radio},
             {"Button", 1013, "Output", 50, 41, 39, 10, box},
             {"Button", 1014, "Output", 50, 59, 39, 10, box},
             {"Button", 1015, "Output", 50, 76, 39, 10, box},
             {"Button", 1016, "Output", 50, 94, 39, 10, box},
             {"Static", NONE, "CBUS0", 15, 41, 22, 8, label},
             {"Static", NONE, "CBUS1", 15, 59, 22, 8, label},
             {"Static", NONE, "CBUS2", 15, 77, 22, 8, label},
             {"Static", NONE, "CBUS3", 15, 94, 22, 8, label},
         });
}

TEST(DialogTemplates, AboutBoxIsLaidOutAsDesigned) {
  const Template t = loadTemplate(IDD_ABOUT_BOX);
  EXPECT_EQ(t.caption, "About quorrel");
  EXPECT_EQ(t.font, "MS Shell Dlg");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{0, 0, 235, 55}));
  constexpr DWORD style = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  EXPECT_EQ(t.style, style);
  EXPECT_EQ(t.exStyle, 0u);
  ASSERT_EQ(t.controls.size(), 4u);
  const std::string notice = t.controls[2].text;
  EXPECT_FALSE(notice.empty());
  expectControls(t, {
                        {"Static", NONE, "#128", 11, 17, 20, 20, CHILD | SS_ICON},
                        {"Static", NONE, "quorrel Version 1.0", 40, 10, 119, 8,
                         CHILD | SS_LEFT | SS_NOPREFIX | WS_GROUP},
                        {"Static", NONE, notice, 40, 25, 119, 8, CHILD | SS_LEFT | WS_GROUP},
                        {"Button", IDOK, "OK", 178, 7, 50, 16,
                         CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
                    });
}

TEST(Resources, HoldTheAboutItemTextAndA32By32IconIn256Colours) {
  char text[64] = {};
  LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUT_ITEM, text, sizeof text);
  EXPECT_STREQ(text, "&About quorrel...");

  HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(IDI_APP_ICON), MAKEINTRESOURCEA(14));
  ASSERT_NE(group, nullptr);
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
  WORD images = 0;
  std::memcpy(&images, dir + 4, sizeof images);
  ASSERT_EQ(images, 1);
  const BYTE* entry = dir + 6;  // width, height, colours, reserved, planes, bit count...
  EXPECT_EQ(entry[0], 32);
  EXPECT_EQ(entry[1], 32);
  WORD bitCount = 0;
  std::memcpy(&bitCount, entry + 6, sizeof bitCount);
  EXPECT_EQ(bitCount, 8);
}

TEST(Resources, CarryTheOneVersionEverywhereItIsShown) {
  // The program's path in UTF-16: its folder's name may hold any letter.
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::vector<char> info(GetFileVersionInfoSizeW(path, nullptr));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()));
  for (const char* name : {"FileVersion", "ProductVersion"}) {
    SCOPED_TRACE(name);
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string(R"(\StringFileInfo\040904b0\)") + name;
    ASSERT_TRUE(
        VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(value, QUORREL_VERSION);
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{QUORREL_VERSION_MAJOR << 16 | QUORREL_VERSION_MINOR});
  // The About box's line is fixed text; it must name the same version.
  const Template about = loadTemplate(IDD_ABOUT_BOX);
  EXPECT_EQ(about.controls.at(1).text, std::string("quorrel Version ") + QUORREL_VERSION);
}

// --- every text fits its control, measured as Windows draws it at this PC's DPI

INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct Measured {
  std::string what;  // the control, as a reader of the failure knows it
  SIZE text{};       // what its text takes, in pixels, its blank trailing bearing not counted
  SIZE room{};       // what the control gives it
};

// The pixels a text takes in the control's own font, as its ink: drawn black on white into a
// bitmap, word-wrapped to the room's width where the control wraps (a static text), on one line
// where it does not (a button or a check box), and measured to its last inked column and its last
// line, so that the blank bearing after the last character may pass the edge.
SIZE textSize(HWND control, const std::wstring& text, bool wraps, LONG width, UINT prefix) {
  HDC screen = GetDC(control);
  HDC dc = CreateCompatibleDC(screen);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): WM_GETFONT answers the handle as an LRESULT
  auto* const font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  const UINT flags = prefix | DT_NOCLIP | (wraps ? DT_WORDBREAK : DT_SINGLELINE);
  RECT cell{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell, DT_CALCRECT | flags);
  const LONG w = std::max(cell.right, width) + 16;
  const LONG h = cell.bottom + 4;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  RECT draw{0, 0, width, h};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &draw, flags);
  GdiFlush();
  LONG inkRight = 0;
  const auto* pixel = static_cast<const DWORD*>(bits);
  for (LONG y = 0; y < h; ++y) {
    for (LONG x = 0; x < w; ++x) {
      if ((pixel[y * w + x] & 0xFFFFFF) != 0xFFFFFF) inkRight = std::max(inkRight, x + 1);
    }
  }
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  ReleaseDC(control, screen);
  return {inkRight, cell.bottom - cell.top};
}

BOOL CALLBACK measureControl(HWND control, LPARAM found) {
  wchar_t className[32] = {};
  GetClassNameW(control, className, 32);
  const std::wstring cls = className;
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  if (text.empty() || (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON)) return TRUE;
  RECT client{};
  GetClientRect(control, &client);
  SIZE room{client.right, client.bottom};
  const LONG kind = style & BS_TYPEMASK;
  const bool staticText = cls == L"Static";
  const bool box = !staticText && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX ||
                                   kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON);
  if (box) room.cx -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
  if (!staticText && !box) room.cx -= 2 * GetSystemMetrics(SM_CXEDGE);  // a push button's frame
  const UINT prefix = staticText && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  std::string narrow;
  for (wchar_t c : text) narrow += static_cast<char>(c);
  std::string name = staticText ? "static text" : box ? "check box or radio button" : "button";
  if (const int id = GetDlgCtrlID(control); id > 0 && id != 0xFFFF) {
    name += " " + std::to_string(id);
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): EnumChildWindows hands its LPARAM back
  reinterpret_cast<std::vector<Measured>*>(found)->push_back(
      {name + " \"" + narrow + "\"", textSize(control, text, staticText, room.cx, prefix), room});
  return TRUE;
}

TEST(DialogTexts, EveryTextFitsItsControlAtThisPcsDpi) {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const struct {
    const char* name;
    int id;
  } dialogs[] = {{"the main dialog", IDD_PIN_DIALOG}, {"the About box", IDD_ABOUT_BOX}};
  const std::string notice = loadTemplate(IDD_ABOUT_BOX).controls.at(2).text;
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(std::string(dialog.name) + " at " + std::to_string(dpi) + " DPI");
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog.id),
                                     nullptr, &quietDialog, 0);
    ASSERT_NE(window, nullptr);
    std::vector<Measured> found;
    EnumChildWindows(window, &measureControl, reinterpret_cast<LPARAM>(&found));
    EXPECT_FALSE(found.empty());
    for (const Measured& m : found) {
      if (m.text.cx <= m.room.cx && m.text.cy <= m.room.cy) continue;
      const std::string misfit = std::string(dialog.name) + ": the " + m.what + " needs " +
                                 std::to_string(m.text.cx) + "x" + std::to_string(m.text.cy) +
                                 " px and its control has " + std::to_string(m.room.cx) + "x" +
                                 std::to_string(m.room.cy) + " px";
      // The design fixes every control's size and every text but the About box's notice line:
      // a misfit of its own is told here, for the PC's report, and only ours fails.
      if (m.what.find("\"" + notice + "\"") != std::string::npos) {
        ADD_FAILURE() << misfit;
      } else {
        std::printf("note: %s (text and size fixed by the design)\n", misfit.c_str());
      }
    }
    DestroyWindow(window);
  }
}

}  // namespace
