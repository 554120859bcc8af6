#pragma once
// A horizontal page view: pages side by side, one window wide each, that the finger swipes
// and that scroll to a page on request.
//
// Placed by its lower-left corner (anchor (0, 0)). Page i fills the slot that starts
// i * (width + margin) from the left of the content; a page smaller than the slot is centred
// in it, a page with no size gets the slot's size. A swipe by hand settles on the nearest
// page, or on the next page in the swipe's direction when the swipe was long or fast.
// Listeners hear CONTENT_MOVED on every move of the content (drags, scrolls, jumps) and
// TURNING when the content settles on a page.

#include "engine/ui_scroll_view.h"

#include <functional>
#include <vector>

namespace engine {

// Default time of scrollToPage, and the time a released swipe takes to settle, in seconds.
constexpr float kPageScrollTime = 0.3f;
// A swipe at least this long (points) turns to the next page.
constexpr float kPageSwipeDistance = 60.f;
// A shorter swipe turns the page when it is at least kPageFlickMinDistance points long and
// moved at kPageFlickSpeed points per second or faster.
constexpr float kPageFlickMinDistance = 15.f;
constexpr float kPageFlickSpeed = 600.f;

class PageView : public ScrollView {
  public:
    enum class EventType { TURNING, CONTENT_MOVED };
    using EventCallback = std::function<void(Node* sender, EventType type)>;

    // An empty page view with touch, bounce and clipping on.
    static PageView* create();
    PageView();
    std::string className() const override { return "PageView"; }

    // Adds page as the last page (it becomes a child of the inner container).
    void addPage(Node* page);
    void removeAllPages();
    size_t getPageCount() const { return pages_.size(); }
    // The page at index, or null.
    Node* getPage(int index) const;
    // Space between two pages, in points.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setContentSize(Size size) override;

    // The page shown or being scrolled to (-1 without pages). During a drag by hand it
    // follows the page nearest the window.
    int getCurrentPageIndex() const { return currentIndex_; }
    // Shows the page at once.
    void setCurrentPageIndex(int index) { scrollToPage(index, 0); }
    // Scrolls to the page over durationSeconds (0: at once); the index is clamped to the pages.
    void scrollToPage(int index, float durationSeconds = kPageScrollTime);
    void scrollToItem(int index, float durationSeconds = kPageScrollTime) {
        scrollToPage(index, durationSeconds);
    }
    // The inner container's position for a page (its slot at the window).
    Vec2 positionForPage(int index) const;

    void addEventListener(EventCallback callback) { callback_ = std::move(callback); }

    void onEnter() override;
    // Pages wholly outside the window are not drawn. Pages more than one away from the current
    // one let their pictures go; those of the current page and its neighbours are named ahead
    // for loading, so a page scrolled to shows at once.
    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

  protected:
    void onContentMoved() override;
    void onAutoScrollStarted(Vec2 target) override;
    void onAutoScrollEnded() override;
    void onDragMoved() override;
    void onDragReleased(Vec2 dragDistance, float dragSeconds) override;

  private:
    void layoutPages();
    float pitch() const { return getContentSize().width + margin_; }
    // The page position nearest to the inner container at x (fractional page number).
    float pageAt(float innerX) const;
    int clampIndex(int index) const;
    void emit(EventType type);

    void keepPicturesNear(int index);

    std::vector<Ref<Node>> pages_;
    std::vector<char> culled_; // per page, during visit: hidden for the draw only
    std::vector<std::string> aheadNames_, farNames_;
    float margin_ = 0;
    int currentIndex_ = -1;
    int picturesKeptNear_ = -1; // the page whose neighbourhood keeps its pictures
    EventCallback callback_;
};

} // namespace engine
