// A program that leaks on purpose, the way a fault in a handler would: once inside a
// timer's handler (the size of an instrument data record) and once in a widget's
// paint handler. Run under the sanitizers' leak check with the suite's suppressions,
// both leaks must be reported; a suppression that hides them hides real ones too.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

void* volatile lastLeak = nullptr;
int leaks = 0;

// Each block is forgotten as soon as the next one is made; the program ends after both.
void Leak(size_t size) {
    lastLeak = new char[size];
    if (++leaks == 2) QCoreApplication::quit();
}

class LeakingWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!painted_) Leak(4242);
        painted_ = true;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LeakingWidget widget;
    widget.resize(50, 50);
    widget.show();
    QTimer::singleShot(0, [] { Leak(66096); });
    const int status = app.exec();
    lastLeak = nullptr;  // nothing points at either block any more
    return status;
}
