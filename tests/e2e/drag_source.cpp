// A window of another program that a file can be dragged from, as from a file
// manager: pressing the mouse in it starts an XDND drag of the file's URL.
// Ends when the drag ends: 0 when a window took the file, 1 when none did.
//   visage_drag_source FILE X Y
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

class DragSource : public QLabel {
 public:
  explicit DragSource(const QString& file) : QLabel(file), m_file(file) {
    setWindowTitle(QStringLiteral("drag source"));
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(m_file)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drag ended: %s\n", action == Qt::IgnoreAction ? "refused" : "taken");
    std::fflush(stdout);
    QApplication::exit(action == Qt::IgnoreAction ? 1 : 0);
  }

 private:
  QString m_file;
};

int Coordinate(const char* text) {
  int value = 0;
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: visage_drag_source FILE X Y\n");
    return 2;
  }
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.resize(240, 80);
  source.move(Coordinate(argv[2]), Coordinate(argv[3]));
  source.show();
  return app.exec();
}
