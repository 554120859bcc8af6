/*
 * Lays pages out in a row inside the scroll view's inner container and turns drags and scroll
 * requests into whole-page positions. A request runs through scrollToPage into startAutoScroll,
 * whose hooks set currentIndex_ and report the end. The next visit notices a changed currentIndex_
 * and decides which pages keep their pictures. Changes to pages, margin or size go through
 * layoutPages, which realigns the content unless a drag or scroll is under way.
 */
#include "engine/ui_page_view.h"

#include "engine/texture.h"
#include "engine/texture_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

PageView* PageView::create() {
    PageView* view = autoreleased<PageView>();
    view->setTouchEnabled(true);
    return view;
}

PageView::PageView() {
    setDirection(Direction::HORIZONTAL);
    setBounceEnabled(true);
}

void PageView::addPage(Node* page) {
    // A page that already has a parent is ignored, which also covers adding the same page twice.
    if (!page || page->getParent()) return;
    pages_.emplace_back(page);
    getInnerContainer()->addChild(page);
    if (currentIndex_ < 0) currentIndex_ = 0;
    layoutPages();
}

void PageView::removeAllPages() {
    // A scroll still running would go on moving towards a page that is gone.
    stopAutoScroll();
    for (auto& page : pages_)
        getInnerContainer()->removeChild(page.get());
    pages_.clear();
    currentIndex_ = -1;
    layoutPages();
}

void PageView::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    if (!isVisible()) return;
    if (currentIndex_ != picturesKeptNear_) keepPicturesNear(currentIndex_);
    const Rect window(Vec2(), getContentSize());
    const Vec2 offset = getInnerContainerPosition();
    culled_.resize(pages_.size());
    for (size_t i = 0; i < pages_.size(); ++i) {
        Node* page = pages_[i].get();
        Rect box = page->getBoundingBox();
        box.origin = box.origin + offset;
        // Only a page that was visible is marked, so one hidden by its owner is not shown by the
        // loop after the draw.
        culled_[i] = page->isVisible() && !box.intersectsRect(window);
        if (culled_[i]) page->setVisible(false);
    }
    ScrollView::visit(renderer, parentTransform, parentOpacity);
    for (size_t i = 0; i < pages_.size(); ++i)
        if (culled_[i]) pages_[i]->setVisible(true);
}

void PageView::keepPicturesNear(int index) {
    picturesKeptNear_ = index;
    aheadNames_.clear();
    farNames_.clear();
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        Node* page = pages_[static_cast<size_t>(i)].get();
        // With index 2 of five pages, 1 to 3 stay near while 0 and 4 let go.
        if (std::abs(i - index) > 1) {
            page->releasePictures();
            page->letGoPictureNames(farNames_);
        } else {
            page->letGoPictureNames(aheadNames_);
        }
    }
    // What a far page let go is not wanted ahead any more (named for a page passed), unless a
    // near page shows it too.
    std::erase_if(farNames_, [this](const std::string& name) {
        return std::find(aheadNames_.begin(), aheadNames_.end(), name) != aheadNames_.end();
    });
    if (!farNames_.empty())
        if (TextureLoader* loader = TextureLoader::peekInstance()) loader->letGoAhead(farNames_);
    if (!aheadNames_.empty()) TextureLoader::getInstance()->preload(aheadNames_);
    if (!farNames_.empty()) TextureCache::getInstance()->removeUnusedTextures();
}

Node* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

void PageView::setItemsMargin(float margin) {
    margin_ = std::max(0.f, margin);
    layoutPages();
}

void PageView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

void PageView::layoutPages() {
    const Size window = getContentSize();
    const size_t count = pages_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* page = pages_[i].get();
        if (page->getContentSize() == Size()) page->setContentSize(window);
        // Window 300 and margin 20 give a pitch of 320, so page 2 is centred at 790. Moving by the
        // difference of centres works whatever the page's anchor is.
        const Vec2 slotCentre(static_cast<float>(i) * pitch() + window.width / 2, window.height / 2);
        page->setPosition(page->getPosition() + (slotCentre - page->getBoundingBox().center()));
    }
    // Three such pages need 3 * 300 + 2 * 20 = 940. The test for zero keeps the unsigned count - 1
    // from wrapping.
    const float width =
        count == 0 ? 0.f : static_cast<float>(count) * window.width + static_cast<float>(count - 1) * margin_;
    setInnerContainerSize({width, window.height});
    if (!isDragging() && !isAutoScrolling() && currentIndex_ >= 0)
        moveInnerContainer(positionForPage(currentIndex_));
}

Vec2 PageView::positionForPage(int index) const {
    return {-static_cast<float>(clampIndex(index)) * pitch(), 0};
}

int PageView::clampIndex(int index) const {
    // An index of -1 would put positionForPage one pitch to the right, so scrollToPage and
    // layoutPages check for pages before calling it.
    if (pages_.empty()) return -1;
    return std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
}

float PageView::pageAt(float innerX) const {
    // At pitch 320 an inner x of -480 is page 1.5.
    return pitch() > 0 ? -innerX / pitch() : 0.f;
}

void PageView::scrollToPage(int index, float durationSeconds) {
    if (pages_.empty()) return;
    startAutoScroll(positionForPage(index), durationSeconds, true);
}

void PageView::emit(EventType type) {
    if (!callback_) return;
    EventCallback callback = callback_; // the listener may replace itself
    callback(this, type);
}

void PageView::onEnter() {
    ScrollView::onEnter();
    // Listeners start in step with the page shown, before anything moves.
    emit(EventType::CONTENT_MOVED);
}

void PageView::onContentMoved() {
    emit(EventType::CONTENT_MOVED);
}

void PageView::onAutoScrollStarted(Vec2 target) {
    // The index is read back from the target, so it already names the new page when the first move
    // is reported.
    if (!pages_.empty()) currentIndex_ = clampIndex(static_cast<int>(std::lround(pageAt(target.x))));
}

void PageView::onAutoScrollEnded() {
    emit(EventType::TURNING);
}

void PageView::onDragMoved() {
    if (!pages_.empty())
        currentIndex_ = clampIndex(static_cast<int>(std::lround(pageAt(getInnerContainerPosition().x))));
}

void PageView::onDragReleased(Vec2 dragDistance, float dragSeconds) {
    if (pages_.empty()) {
        ScrollView::onDragReleased(dragDistance, dragSeconds);
        return;
    }
    const float page = pageAt(getInnerContainerPosition().x);
    const float travel = std::fabs(dragDistance.x);
    const bool fast =
        travel >= kPageFlickMinDistance && dragSeconds > 0 && travel / dragSeconds >= kPageFlickSpeed;
    int target = static_cast<int>(std::lround(page));
    // At pitch 320, a drag of -100 from page 0 leaves the content at page 0.31, and ceil gives 1.
    // A drag of -20 in 0.03 s is about 667 points per second and turns too; -40 in half a second
    // falls back to 0. Past an end the result can be -1 or the page count, which scrollToPage
    // clamps.
    if (travel >= kPageSwipeDistance || fast) {
        // A finger moving left brings the next page in.
        target = static_cast<int>(dragDistance.x < 0 ? std::ceil(page) : std::floor(page));
    }
    scrollToPage(target, kPageScrollTime);
}

} // namespace engine
