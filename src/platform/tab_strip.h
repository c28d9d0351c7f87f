// A tabbed control whose pages hold controls at fixed places: each page
// covers the whole control, so a control's place is given from the control's
// own top left corner, tab row included, as the windows' layouts give it.
// Only the page of the current tab is shown. Captions mark their access key
// with "&", and Alt with that key switches to the tab.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QFrame;
class QTabBar;

namespace morvel {

class TabStrip : public QWidget {
public:
    explicit TabStrip(QWidget *parent = nullptr);

    int addTab(const QString &caption);
    int Tabs() const;
    QString TabCaption(int index) const;
    // The page that holds the controls of a tab.
    QWidget *page(int index) const;

    // The current tab; setting it shows that tab's page and raises Click.
    int Tab() const;
    void setTab(int index);

    std::function<void()> Click;
    std::function<void()> DblClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrentPage();
    QTabBar *bar_;
    QFrame *panel_;
    std::vector<QWidget *> pages_;
};

} // namespace morvel
