// The tabbed control with fixed-place pages (see tab_strip.h).
#include "tab_strip.h"

#include <QFrame>
#include <QResizeEvent>
#include <QTabBar>

namespace morvel {

TabStrip::TabStrip(QWidget *parent) : QWidget(parent), bar_(new QTabBar(this)), panel_(new QFrame(this))
{
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    panel_->setFrameShape(QFrame::StyledPanel);
    panel_->setFrameShadow(QFrame::Raised);
    connect(bar_, &QTabBar::currentChanged, this, [this](int) {
        showCurrentPage();
        if (Click)
            Click();
    });
    connect(bar_, &QTabBar::tabBarDoubleClicked, this, [this](int) {
        if (DblClick)
            DblClick();
    });
}

int TabStrip::addTab(const QString &caption)
{
    auto *page = new QWidget(this);
    page->setGeometry(rect());
    pages_.push_back(page);
    const QSignalBlocker quiet(bar_);
    const int index = bar_->addTab(caption);
    showCurrentPage();
    return index;
}

int TabStrip::Tabs() const
{
    return bar_->count();
}

QString TabStrip::TabCaption(int index) const
{
    return bar_->tabText(index);
}

QWidget *TabStrip::page(int index) const
{
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

int TabStrip::Tab() const
{
    return bar_->currentIndex();
}

void TabStrip::setTab(int index)
{
    bar_->setCurrentIndex(index);
}

void TabStrip::showCurrentPage()
{
    const int current = bar_->currentIndex();
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
        pages_[i]->setVisible(i == current);
    // The tab row stays above the pages, which reach up to the top edge.
    bar_->raise();
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    panel_->setGeometry(0, barHeight - 1, width(), std::max(0, height() - barHeight + 1));
    for (QWidget *page : pages_)
        page->setGeometry(rect());
    panel_->lower();
    bar_->raise();
}

} // namespace morvel
