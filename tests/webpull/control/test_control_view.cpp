// The control's view: its design-time look drawn into an image (raised edge,
// black outline filled with the painter's brush, the globe picture at
// (+6, +7)), nothing in run mode, the aspects it draws, its colour set, its
// opacity and the view's advise sink.
#include "control_container.h"
#include "recording_sinks.h"

#include <QImage>
#include <QPainter>

using namespace morvel::test;
using namespace morvel::com;

namespace {

constexpr QRgb Marker = 0xFF123456;
const Rect Bounds{5, 4, 45, 34}; // 40 x 30 pixels

QImage blank()
{
    QImage image(60, 50, QImage::Format_ARGB32);
    image.fill(Marker);
    return image;
}

HRESULT draw(ControlContainer &c, QImage &image, const QBrush &brush, std::uint32_t aspect = DVASPECT_CONTENT)
{
    QPainter painter(&image);
    painter.setBrush(brush);
    const QPen pen(Qt::red, 3);
    painter.setPen(pen);
    const HRESULT h = c.as<IViewObject>(IID_IViewObject)
                          ->Draw(aspect, -1, nullptr, nullptr, nullptr, &painter, &Bounds, nullptr, nullptr, 0);
    // The painter is left as it was given.
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    return h;
}

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000;
}

TEST(ControlView, DesignTimeLookIsOutlinePictureAndEdge)
{
    ControlContainer c(ControlLibrary::built(), /*userMode=*/false);
    QImage image = blank();
    ASSERT_EQ(draw(c, image, Qt::white), S_OK);

    // The outline covers the edge pixels of the bounds, black all round.
    for (int x = Bounds.left; x < Bounds.right; ++x) {
        EXPECT_EQ(at(image, x, Bounds.top), 0xFF000000u) << x;
        EXPECT_EQ(at(image, x, Bounds.bottom - 1), 0xFF000000u) << x;
    }
    for (int y = Bounds.top; y < Bounds.bottom; ++y) {
        EXPECT_EQ(at(image, Bounds.left, y), 0xFF000000u) << y;
        EXPECT_EQ(at(image, Bounds.right - 1, y), 0xFF000000u) << y;
    }
    // Nothing outside the bounds.
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(at(image, x, Bounds.top - 1), Marker);
        EXPECT_EQ(at(image, x, Bounds.bottom), Marker);
    }
    EXPECT_EQ(at(image, Bounds.left - 1, 10), Marker);
    EXPECT_EQ(at(image, Bounds.right, 10), Marker);

    // The picture is 16 x 15 at (+6, +7), in the 16 standard colours, over
    // the brush's white: a globe on silver with a navy rim and an aqua
    // equator and meridian.
    const int px = Bounds.left + 6, py = Bounds.top + 7;
    EXPECT_EQ(at(image, px, py), 0xFFC0C0C0u);           // corner
    EXPECT_EQ(at(image, px + 15, py + 14), 0xFFC0C0C0u); // far corner
    EXPECT_EQ(at(image, px + 5, py + 1), 0xFF000080u);   // rim
    EXPECT_EQ(at(image, px + 2, py + 7), 0xFF00FFFFu);   // equator
    EXPECT_EQ(at(image, px + 4, py + 3), 0xFF008000u);   // land
    EXPECT_EQ(at(image, px + 5, py + 2), 0xFF0000FFu);   // sea
    const QList<QRgb> standard = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                  0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                  0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(standard.contains(at(image, px + x, py + y))) << x << "," << y;
    // Around it, inside the outline, the brush.
    for (const QPoint &p : {QPoint(px - 1, py), QPoint(px + 16, py + 14), QPoint(px, py - 1), QPoint(px + 15, py + 15),
                            QPoint(Bounds.left + 1, Bounds.top + 1), QPoint(Bounds.right - 2, Bounds.bottom - 2)})
        EXPECT_EQ(at(image, p.x(), p.y()), 0xFFFFFFFFu) << p.x() << "," << p.y();
}

TEST(ControlView, WithoutABrushTheRaisedEdgeShowsInside)
{
    ControlContainer c(ControlLibrary::built(), /*userMode=*/false);
    QImage image = blank();
    ASSERT_EQ(draw(c, image, Qt::NoBrush), S_OK);
    EXPECT_EQ(at(image, Bounds.left, Bounds.top), 0xFF000000u);           // outline over the light ring
    EXPECT_EQ(at(image, Bounds.left + 1, Bounds.top + 1), 0xFFFFFFFFu);   // inner highlight
    EXPECT_EQ(at(image, Bounds.right - 2, Bounds.bottom - 2), 0xFF808080u); // inner shadow
    EXPECT_EQ(at(image, Bounds.right - 4, Bounds.bottom - 4), 0xFFC0C0C0u); // face
}

TEST(ControlView, RunModeDrawsNothing)
{
    ControlContainer c; // the container is in run mode
    QImage image = blank();
    ASSERT_EQ(draw(c, image, Qt::white), S_OK);
    EXPECT_EQ(image, blank());
}

TEST(ControlView, AspectsColourSetOpacityAndExtent)
{
    ControlContainer c(ControlLibrary::built(), /*userMode=*/false);
    for (std::uint32_t aspect : {DVASPECT_OPAQUE, DVASPECT_TRANSPARENT}) {
        QImage image = blank();
        EXPECT_EQ(draw(c, image, Qt::white, aspect), S_OK) << aspect;
        EXPECT_EQ(at(image, Bounds.left, Bounds.top), 0xFF000000u) << aspect;
    }
    // Thumbnail, icon and print aspects are not drawn.
    for (std::uint32_t aspect : {2u, 4u, 8u}) {
        QImage image = blank();
        EXPECT_EQ(draw(c, image, Qt::white, aspect), DV_E_DVASPECT) << aspect;
        EXPECT_EQ(image, blank()) << aspect;
    }
    auto view = c.as<IViewObjectEx>(IID_IViewObjectEx);
    QImage image = blank();
    QPainter painter(&image);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &Bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &painter, nullptr, nullptr, nullptr, 0),
              E_INVALIDARG);

    // The three view interfaces are one object.
    EXPECT_EQ(static_cast<IUnknown *>(c.as<IViewObject>(IID_IViewObject).get()),
              static_cast<IUnknown *>(view.get()));
    EXPECT_EQ(static_cast<IUnknown *>(c.as<IViewObject2>(IID_IViewObject2).get()),
              static_cast<IUnknown *>(view.get()));

    ColourSet colours{1, 2};
    EXPECT_EQ(view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &colours), S_FALSE);
    EXPECT_TRUE(colours.empty());
    EXPECT_EQ(view->GetColorSet(DVASPECT_OPAQUE, -1, nullptr, nullptr, nullptr, &colours), DV_E_DVASPECT);
    std::uint32_t freeze = 0, status = 99;
    EXPECT_EQ(view->Freeze(DVASPECT_CONTENT, -1, nullptr, &freeze), E_NOTIMPL);
    EXPECT_EQ(view->Unfreeze(freeze), E_NOTIMPL);
    EXPECT_EQ(view->GetViewStatus(&status), S_OK);
    EXPECT_EQ(status, 0u); // the HTTP control is not opaque

    ASSERT_EQ(c.as<IOleObject>(IID_IOleObject)->SetExtent(DVASPECT_CONTENT, Size{2540, 1270}), S_OK);
    Size extent;
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_EQ(extent.cx, 2540);
    EXPECT_EQ(extent.cy, 1270);
    EXPECT_EQ(view->GetExtent(4, -1, nullptr, &extent), DV_E_DVASPECT);
}

TEST(ControlView, ViewSinkKeepsItsFlags)
{
    ControlContainer c;
    auto view = c.as<IViewObject>(IID_IViewObject);
    auto first = made(new RecordingAdviseSink);
    EXPECT_EQ(view->SetAdvise(4, 0, first.get()), DV_E_DVASPECT);
    // Only-once and prime-first are kept; other flags are not.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_ONLYONCE | 1, first.get()), S_OK);
    std::uint32_t aspects = 0, flags = 0;
    ComPtr<IAdviseSink> sink;
    ASSERT_EQ(view->GetAdvise(&aspects, &flags, sink.put()), S_OK);
    EXPECT_EQ(aspects, DVASPECT_CONTENT);
    EXPECT_EQ(flags, std::uint32_t(ADVF_ONLYONCE));
    EXPECT_EQ(sink.get(), first.get());
    EXPECT_TRUE(first->heard.empty());

    // A primed sink hears of the view at once and stays.
    auto second = made(new RecordingAdviseSink);
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST, second.get()), S_OK);
    EXPECT_EQ(second->heard, std::vector<std::string>{"view 1 -1"});
    ASSERT_EQ(view->GetAdvise(nullptr, &flags, sink.put()), S_OK);
    EXPECT_EQ(flags, std::uint32_t(ADVF_PRIMEFIRST));
    EXPECT_EQ(sink.get(), second.get());
    // Primed and only once: heard once, then gone.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST | ADVF_ONLYONCE, first.get()), S_OK);
    EXPECT_EQ(first->heard, std::vector<std::string>{"view 1 -1"});
    ASSERT_EQ(view->GetAdvise(&aspects, &flags, sink.put()), S_OK);
    EXPECT_FALSE(sink);
    EXPECT_EQ(aspects, 0u);
    EXPECT_EQ(flags, 0u);
}

} // namespace
