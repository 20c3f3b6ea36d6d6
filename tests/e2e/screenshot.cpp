// Starts quorrel, answers the start-up reminder, picks the first device and makes CBUS1 an
// output, saves the main dialog as a BMP picture, then closes the program.
//   quorrel_screenshot PROGRAM OUTPUT.bmp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "res/resource.h"
#include "tests/e2e/running_quorrel.h"
#include "tests/support/utf8_path_win32.h"

namespace {

// Copies the window's pixels from the screen rather than from the window itself, so anything lying
// over the dialog at that moment is in the picture too. The result is true only when both the copy
// and the writes to the file succeeded.
bool saveBitmap(HWND window, const std::string& path) {
  const Rect r = RunningQuorrel::rectOf(window);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height makes the rows run from bottom to top, the order a BMP file keeps them in,
  // so the pixel memory can be written out as it is.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GDI may hold drawing calls back in a batch; the copy must be finished before the program reads
  // the bitmap's memory directly.
  GdiFlush();
  // Each row of a 24-bit bitmap is padded to a multiple of four bytes: a width of 101 needs 303
  // bytes, and (303 + 3) & ~3 gives 304.
  const DWORD stride = (width * 3 + 3) & ~3u;
  const DWORD size = stride * height;
  BITMAPFILEHEADER file{
      0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
      sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  std::ofstream out(streamPath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(size));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied && out.good();
}

// Returns the exit code 1, so that wmain can report and leave in one statement; wrong usage ends
// with 2 instead.
int fail(const RunningQuorrel& program, const char* what) {
  static_cast<void>(std::fprintf(stderr, "screenshot: %s; on screen: %s\n", what,
                                 program.describeScreen().c_str()));
  return 1;
}

}  // namespace

// The paths in UTF-16, as Windows holds them: a folder's name may hold any letter.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    static_cast<void>(std::fputs("usage: quorrel_screenshot PROGRAM OUTPUT.bmp\n", stderr));
    return 2;
  }
  RunningQuorrel program(utf8Path(argv[1]));
  if (!program.started()) return fail(program, "the program did not start");

  HWND reminder = nullptr;
  // The condition stores the handle as it tests it, so once the wait succeeds the window is ready
  // to use.
  if (!waitFor([&] { return (reminder = program.findWindow("Attention")) != nullptr; })) {
    return fail(program, "no start-up reminder");
  }
  RunningQuorrel::pressOk(reminder);
  HWND dialog = nullptr;
  if (!waitFor([&] { return (dialog = program.findWindow("Vellisto")) != nullptr; })) {
    return fail(program, "no main dialog");
  }

  HWND combo = RunningQuorrel::control(dialog, IDC_DEVICE_COMBO);
  RunningQuorrel::openList(combo);
  if (!waitFor([&] { return !RunningQuorrel::entries(combo).empty(); })) {
    return fail(program, "the device list stayed empty");
  }
  RunningQuorrel::select(combo, 0);
  RunningQuorrel::closeList(combo);
  RunningQuorrel::click(dialog, IDC_CBUS1_OUTPUT);
  if (!waitFor(
          [&] { return RunningQuorrel::checkState(dialog, IDC_CBUS1_OUTPUT) == BST_CHECKED; })) {
    return fail(program, "the Output box did not take the click");
  }
  // Let the closed list and the check box repaint before the picture is taken.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);

  if (!saveBitmap(dialog, utf8Path(argv[2])))
    return fail(program, "the picture could not be saved");
  // The picture is written by now and stays on disk even if the program then fails to end and the
  // exit code is 1.
  RunningQuorrel::systemCommand(dialog, SC_CLOSE);
  if (!program.waitForEnd()) return fail(program, "the program did not end when closed");
  return 0;
}
