#pragma once

#include "platform/report/Engine.h"
#include "platform/report/Field.h"
#include "platform/report/PageSource.h"
#include "platform/report/Template.h"

#include <QObject>
#include <optional>

class QWidget;

namespace rk {

// The report object windows fill: a template, the posted records, and the pages made of them.
// Controls, columns and field positions count from 1.
class Report : public QObject, public PageSource {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);

    // A failed load keeps the current template and sets lastError; until a template is set or
    // loaded again, preview, print and export refuse with a message instead of printing it.
    bool loadFromFile(const QString& path);
    bool loadFromBytes(const QByteArray& bytes);
    bool saveToFile(const QString& path) const;
    QByteArray toBytes() const;
    QString lastError() const { return m_error; }
    bool lastLoadFailed() const { return m_loadFailed; }

    const Template& tmpl() const { return m_t; }
    Template& tmpl();   // for editors: drops the cached pages
    void setTemplate(const Template& t);
    QString title() const { return m_t.title; }
    void setTitle(const QString& title);
    // The name an exported file is proposed under, before its date: the title unless set.
    QString fileName() const { return m_fileName.isEmpty() ? title() : m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    int headerControlCount() const;
    QString headerText(int n) const;
    void setHeaderText(int n, const QString& text);
    int footerControlCount() const;
    QString footerText(int n) const;
    void setFooterText(int n, const QString& text);

    int columnCount() const;
    int columnWidth(int n) const;
    void setColumnWidth(int n, int twips);
    QString columnFormat(int n) const;
    void setColumnFormat(int n, const QString& format);

    int fieldCount() const;
    Field field(int n);
    Field fieldByName(const QString& name);
    void addField(const QString& name, FieldType type);
    bool autoColumns() const;

    void appendRecord();
    void postRecord();
    int recordCount() const;
    void clearRecords();
    void setParameter(const QString& name, const QString& value);

    // Each of these raises initialize and fetchRecord once (print only after the printer dialog).
    bool printPreview(QWidget* parent = nullptr);
    bool print(QWidget* parent = nullptr, bool showPrinterDialog = true);
    bool exportPdf(const QString& path);
    // The generated pages again, without raising the events: used from inside the preview.
    bool printGenerated(QWidget* parent, bool showPrinterDialog = true);
    bool pageSetup(QWidget* parent = nullptr);

    void generate();
    void repaginate();
    int pageCount() const override;
    QSize pageSizeTwips(int page) const override;
    void renderPage(QPainter& painter, int page) const override;
    QStringList pageTexts(int page) const;
    const Layout& layout() const;
    // Columns where some figure prints as "###" because even its smallest size is too wide.
    QStringList narrowColumns() const;

    // Used by Field.
    QVariant pendingValue(int index) const;
    void setPendingValue(int index, const QVariant& value);

Q_SIGNALS:
    void initialize();
    void fetchRecord();
    void templateChanged();
    void saved() const;   // the template was written out (file or bytes)

private:
    Box* control(BandKind band, int n);
    const Box* control(BandKind band, int n) const;
    GridColumn* column(int n);
    RenderContext context() const;
    void invalidate() { m_layout.reset(); }
    bool printWith(QWidget* parent, bool showPrinterDialog, bool regenerate);
    bool refusedUnreadable(const QString& action) const;

    Template m_t;
    QString m_error;
    QString m_fileName;
    bool m_loadFailed = false;
    mutable RecordTable m_records;   // fields follow the template when pages are made
    std::optional<std::vector<QVariant>> m_pending;
    QHash<QString, QString> m_parameters;
    QDateTime m_now;
    bool m_generating = false;
    mutable std::optional<Layout> m_layout;
};

} // namespace rk
