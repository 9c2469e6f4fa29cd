// The connection test program's window (its own template) in real widgets,
// with the results of a run as they arrive: rendered into a PNG file in the
// build folder (docs/images has a copy), its texts read back from the
// widgets, and Escape closing it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "connection_test_ids.h"
#include "qt_test_support.h"
#include "result_texts.h"
#include "result_window.h"

namespace zyvo::ui::testing {
namespace {

using namespace mivora::connection_test;

TEST(ConnectionTestWindow, ResultsAsTheUserSeesThem) {
  ResultWindow window;
  ASSERT_TRUE(window.Open());
  window.Show(Step::Ping, PingText(S_OK, "127.0.0.1", 32, 1, 64));
  window.Show(Step::TraceRoute, TraceRouteText(S_OK, "10.1.3.2", 3, "10.1.1.1 [router-one]|Unidentified Node|10.1.3.2|"));
  window.Show(Step::SpeedTest, SpeedText(S_OK, 1048576, 12, 87381));
  window.Running(Step::ProxyTest);
  QDialog* shown = ShownDialog(IDD_CONNECTION_TEST);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Control<QLabel>(shown, IDC_PROXY_RESULT)->text() == "running..."; }));
  window.Show(Step::ProxyTest, ProxyText(S_OK, 1));
  window.Finished(true);
  ASSERT_TRUE(ProcessEventsUntil(
      [&] { return Control<QLabel>(shown, IDC_TEST_HEADLINE)->text() == "All tests have run."; }));

  const QImage image = Render(shown);
  EXPECT_TRUE(image.save(QStringLiteral(ZYVO_SCREENSHOT_DIR "/connection_test.png")));
  EXPECT_EQ(shown->windowTitle(), "Mivora Connection Test");
  EXPECT_EQ(Control<QLabel>(shown, IDC_PING_RESULT)->text(), "127.0.0.1: 32 bytes in 1 ms, time-to-live 64");
  EXPECT_EQ(Control<QPlainTextEdit>(shown, IDC_ROUTE_RESULT)->toPlainText(),
            "3 hops to 10.1.3.2\n1  10.1.1.1 [router-one]\n2  Unidentified Node\n3  10.1.3.2");
  EXPECT_TRUE(Control<QPlainTextEdit>(shown, IDC_ROUTE_RESULT)->isReadOnly());
  EXPECT_EQ(Control<QLabel>(shown, IDC_SPEED_RESULT)->text(), "1048576 bytes in 12 ms, 87381 kbps");
  EXPECT_EQ(Control<QLabel>(shown, IDC_PROXY_RESULT)->text(), "the portal answers");
  EXPECT_EQ(Control<QPushButton>(shown, IDCANCEL)->text(), "Close");
  for (int id : {IDC_TEST_HEADLINE, IDC_PING_RESULT, IDC_SPEED_RESULT, IDC_PROXY_RESULT})
    EXPECT_GT(DarkPixels(image, RectIn(shown, ControlWidget(shown, id))), 20) << id;

  EXPECT_FALSE(window.StopWanted());
  PressKey(shown, Qt::Key_Escape);
  EXPECT_TRUE(ProcessEventsUntil([&] { return window.StopWanted(); })) << "Escape closes the window";
  EXPECT_TRUE(ProcessEventsUntil([&] { return !shown->isVisible(); }));
}

}  // namespace
}  // namespace zyvo::ui::testing
