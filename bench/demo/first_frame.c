/* Start-up to the first presented frame, seen from the X server: starts a
 * program and reports the milliseconds from its start to the moment the
 * first frame of tiles shows on the screen. It watches the windows mapped at
 * the top of the display and samples a 16 x 16 block at the centre of each
 * about once a millisecond; a tile of the demo's pattern has a saturated
 * colour, which neither the empty screen, a window frame nor a cleared or
 * unpainted client area has, so the first sample holding one marks the first
 * presented frame of tiles. The same observer serves any program drawing the
 * pattern (the demo under Wine and its bare reference alike).
 *
 * A host program of the benchmark script (bench/demo/run_win32.sh builds it
 * with the host's C compiler): cc -O2 first_frame.c -o first_frame -lX11
 *
 * Usage: first_frame <result file> <program> [arguments...]
 * Writes the milliseconds (or "none" when no such frame showed) to the result
 * file once known, waits for the program and exits with its status. SIGTERM
 * and SIGINT are passed on to the program. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_WINDOWS 64

static pid_t child;

static void PassOn(int sig) {
  if (child > 0) kill(child, sig);
}

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* A window may be gone by the time it is asked about; that is no error here. */
static int IgnoreErrors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

struct Watched {
  Window window;
  int x, y, width, height;
};

static struct Watched watched[MAX_WINDOWS];
static int watchedCount;

static void Forget(Window window) {
  for (int i = 0; i < watchedCount; ++i)
    if (watched[i].window == window) watched[i] = watched[--watchedCount];
}

static void Place(Window window, int x, int y, int width, int height) {
  int i = 0;
  while (i < watchedCount && watched[i].window != window) ++i;
  if (i == watchedCount) {
    if (watchedCount == MAX_WINDOWS) return;
    ++watchedCount;
  }
  watched[i] = (struct Watched){window, x, y, width, height};
}

static int Saturated(XImage* image) {
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      int r = (int)((p & image->red_mask) * 255 / image->red_mask);
      int g = (int)((p & image->green_mask) * 255 / image->green_mask);
      int b = (int)((p & image->blue_mask) * 255 / image->blue_mask);
      int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
      int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
      if (hi - lo >= 64) return 1;
    }
  return 0;
}

/* Whether a watched window shows a frame of tiles at its centre. */
static int TilesShown(Display* display, Window root, int screenWidth, int screenHeight) {
  for (int i = 0; i < watchedCount; ++i) {
    struct Watched* w = &watched[i];
    if (w->width < 64 || w->height < 64) continue;
    int x = w->x + w->width / 2 - 8, y = w->y + w->height / 2 - 8;
    if (x < 0 || y < 0 || x + 16 > screenWidth || y + 16 > screenHeight) continue;
    XImage* image = XGetImage(display, root, x, y, 16, 16, AllPlanes, ZPixmap);
    if (!image) continue;
    int shown = Saturated(image);
    XDestroyImage(image);
    if (shown) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <result file> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  FILE* result = fopen(argv[1], "w");
  Display* display = XOpenDisplay(NULL);
  if (!result || !display) {
    fprintf(stderr, "first_frame: cannot open %s\n", result ? "the display" : argv[1]);
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  Window root = DefaultRootWindow(display);
  int screenWidth = DisplayWidth(display, DefaultScreen(display));
  int screenHeight = DisplayHeight(display, DefaultScreen(display));
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  double start = NowMs();
  child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) return 2;
  signal(SIGTERM, PassOn);
  signal(SIGINT, PassOn);

  int status = 0, ended = 0;
  double shownAt = -1;
  while (shownAt < 0 && !ended) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && e.xmap.event == root) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, e.xmap.window, &a))
          Place(e.xmap.window, a.x, a.y, a.width, a.height);
      } else if (e.type == ConfigureNotify && e.xconfigure.event == root) {
        for (int i = 0; i < watchedCount; ++i)
          if (watched[i].window == e.xconfigure.window)
            Place(e.xconfigure.window, e.xconfigure.x, e.xconfigure.y, e.xconfigure.width,
                  e.xconfigure.height);
      } else if (e.type == UnmapNotify && e.xunmap.event == root) {
        Forget(e.xunmap.window);
      } else if (e.type == DestroyNotify && e.xdestroywindow.event == root) {
        Forget(e.xdestroywindow.window);
      }
    }
    if (TilesShown(display, root, screenWidth, screenHeight)) shownAt = NowMs();
    if (waitpid(child, &status, WNOHANG) == child) ended = 1;
    if (shownAt < 0 && !ended) nanosleep(&(struct timespec){0, 1000000}, NULL);
  }
  XCloseDisplay(display);
  if (shownAt >= 0)
    fprintf(result, "%.1f\n", shownAt - start);
  else
    fprintf(result, "none\n");
  fclose(result);
  if (!ended) waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
