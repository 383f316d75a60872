#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;

// The list a lookup cell or head box of the bill editor shows while it is typed into. On a
// server set it is fetched on a thread of its own, so that no key waits for the network: only
// the newest typing is asked for (what was typed while a list was on its way is asked for when it comes back), and
// each answer is handed on as it comes. A file set answers at once, on the calling thread.
class LookupSearch : public QObject {
    Q_OBJECT
public:
    struct Request {
        int row = 0;
        int col = 0;
        int linkKind = 0;
        int classId = 0;
        QString text;
        int qtyDecimals = 0;
        int priceDecimals = 0;
        bool withCost = true;   // the goods' stock price and amount are listed
        // A grid cell's list carries the goods' quantities and prices; a head box's the
        // entries' numbers and names.
        enum class List { Cell, Head };
        List list = List::Cell;
    };

    explicit LookupSearch(QObject* parent = nullptr);
    // Waits for a list on its way; its answer is dropped.
    ~LookupSearch() override;

    // Asks for the list of `request`, in place of any earlier one not yet sent.
    void ask(const Request& request);
    // Reads the list of `request` on the calling thread and hands it on at once: the operator
    // moves in a list that has not come yet.
    void answerNow(const Request& request);
    // Whether a list asked for the cell has not been handed on yet.
    bool outstanding(int row, int col) const;
    // Drops the list not yet sent and the answer of the one on its way.
    void forget();

Q_SIGNALS:
    void answered(const LookupSearch::Request& request, const QList<QStringList>& rows);
    // The list could not be read: what the set said.
    void failed(const QString& message);

private:
    struct Fetch;
    void start(const Request& request);
    void finish();
    static bool sameCell(const std::optional<Request>& request, int row, int col);

    std::optional<Request> m_waiting;    // asked for while another was on its way
    std::optional<Request> m_sent;       // on its way; its answer is wanted
    std::unique_ptr<Fetch> m_fetch;
};
