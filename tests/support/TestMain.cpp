// Runs every test inside an offscreen QApplication, with the per-user settings folder in a
// temporary directory so that no test touches the developer's own settings.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts with an empty settings folder of its own, so what one test leaves there (a
// window's size, a query's dates) cannot decide another's outcome, in whatever order or however
// many times they run.
class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(QString root) : m_root(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const QString folder = QDir(m_root).filePath(QString::number(++m_started));
        QDir().mkpath(folder);
        qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    }

private:
    QString m_root;
    int m_started = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", configHome.path().toUtf8());
    qputenv("XDG_DATA_HOME", configHome.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(QDir(configHome.path()).filePath(QStringLiteral("tests"))));
    return RUN_ALL_TESTS();
}
