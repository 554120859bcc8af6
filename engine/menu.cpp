/*
 * Follows a press from touch-down to lift and runs the callback of the item it ends on; it also
 * implements the pressable items. The Menu constructor wires a touch listener to the private
 * handlers: onTouchBegan starts tracking, onTouchMoved repeats the hit test and onTouchEnded
 * decides whether to activate. Moves and lifts do nothing unless tracking_ is set, and changes of
 * current_ go through setCurrentItem, which pairs selected with unselected. Sprite and toggle
 * items show a child node and copy its size, which the hit test then measures.
 */
#include "engine/menu.h"

#include "engine/director.h"

namespace engine {

namespace {
// isVisible is asked of each ancestor in turn, because hiding a parent hides its subtree without
// changing the children's own flags.
bool visibleInTree(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
} // namespace

// ---- MenuItem ----

MenuItem* MenuItem::create(Callback callback) {
    MenuItem* item = autoreleased<MenuItem>();
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    Ref<MenuItem> self(this); // the callback may remove the item
    // A copy is called, because the callback may set a new callback on this item and so replace
    // the function that is running.
    Callback callback = callback_;
    callback(this);
}

// ---- MenuItemSprite / MenuItemImage ----

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Callback callback) {
    MenuItemSprite* item = autoreleased<MenuItemSprite>();
    item->setNormalImage(normalImage);
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == normal_) return;
    // addChild refuses a node that has a parent, so such a picture is turned away here, before the
    // old one is removed.
    if (image && image->getParent()) return;
    if (normal_) removeChild(normal_);
    normal_ = image;
    if (!normal_) {
        setContentSize({});
        return;
    }
    // The picture fills the item: its lower-left corner at the item's origin.
    normal_->setAnchorPoint({0, 0});
    normal_->setPosition(0, 0);
    addChild(normal_);
    // The size is copied once; a later change to the picture's size does not reach the item.
    setContentSize(normal_->getContentSize());
}

std::string MenuItemSprite::pictureName() const {
    return normal_ ? normal_->pictureName() : std::string();
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    if (normal_) normal_->setOpacity(opacity);
}

void MenuItemSprite::setColor(Color3B color) {
    MenuItem::setColor(color);
    if (normal_) normal_->setColor(color);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, Callback callback) {
    MenuItemImage* item = autoreleased<MenuItemImage>();
    item->setNormalImage(Sprite::create(normalImage));
    item->setCallback(std::move(callback));
    return item;
}

// ---- MenuItemToggle ----

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback,
                                                   std::initializer_list<MenuItem*> items) {
    MenuItemToggle* toggle = autoreleased<MenuItemToggle>();
    toggle->setCallback(std::move(callback));
    for (MenuItem* item : items)
        toggle->addSubItem(item);
    return toggle;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item || item->getParent()) return;
    // The list holds its own reference, since sub-items that are not shown have no parent to keep
    // them alive.
    items_.emplace_back(item);
    // index_ starts at 0, so the first sub-item is shown at once and gives the toggle its size;
    // later ones wait until they are selected.
    if (items_.size() == 1) showSelected();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size()) return;
    index_ = index;
    showSelected();
}

void MenuItemToggle::showSelected() {
    MenuItem* item = getSelectedItem();
    if (item == shown_) return;
    // Passing false skips cleanup, so the hidden sub-item keeps its actions and timers, paused,
    // for when it is shown again.
    if (shown_) removeChild(shown_, false);
    shown_ = item;
    if (!shown_) return;
    shown_->setAnchorPoint({0, 0});
    shown_->setPosition(0, 0);
    addChild(shown_);
    setContentSize(shown_->getContentSize());
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // The index advances before the callback runs, so the callback reads the new choice. With
    // three sub-items, index 2 gives (2 + 1) % 3 = 0. The empty check avoids a modulo by zero.
    if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<unsigned>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

// Goes to the hidden sub-items too, so that one shown later is in the same state.
void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (auto& item : items_)
        item->setEnabled(enabled);
}

void MenuItemToggle::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (auto& item : items_)
        item->setOpacity(opacity);
}

std::string MenuItemToggle::pictureName() const {
    MenuItem* item = getSelectedItem();
    return item ? item->pictureName() : std::string();
}

// ---- Menu ----

Menu* Menu::create() {
    return autoreleased<Menu>();
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        menu->addChild(item);
    return menu;
}

Menu::Menu() {
    // Placed and sized like a layer: lower-left corner at (0, 0), the whole design area.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch, false); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { onTouchEnded(touch, true); };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                         this);
}

Menu::~Menu() {
    // The handlers capture a bare this. Clearing them keeps a listener that is still referenced
    // elsewhere from calling into a destroyed menu.
    listener_->onTouchBegan = nullptr;
    listener_->onTouchMoved = nullptr;
    listener_->onTouchEnded = nullptr;
    listener_->onTouchCancelled = nullptr;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    listener_->setEnabled(enabled);
    if (!enabled) {
        // Ends the press without activating anything; the lift that follows finds tracking_ false.
        tracking_ = false;
        setCurrentItem(nullptr);
    }
}

MenuItem* Menu::getItemForTouch(Vec2 worldPoint) const {
    if (!visibleInTree(this)) return nullptr;
    // Item bounding boxes are in their parent's space, which is the menu's, so the point is
    // converted once for all of them.
    const Vec2 local = convertToNodeSpace(worldPoint);
    // Front-most first: the reverse of drawing order.
    const_cast<Menu*>(this)->sortChildren();
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->getBoundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::setCurrentItem(MenuItem* item) {
    // A finger moving within one item causes no repeated selected() calls.
    if (current_ == item) return;
    if (current_) current_->unselected();
    current_ = item;
    if (current_) current_->selected();
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!enabled_) return false;
    MenuItem* item = getItemForTouch(touch->getLocation());
    if (!item) return false;
    tracking_ = true;
    setCurrentItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    // Sliding may move the selection to another item, or to none over a gap, and back again.
    if (tracking_) setCurrentItem(getItemForTouch(touch->getLocation()));
}

void Menu::onTouchEnded(Touch* touch, bool cancelled) {
    if (!tracking_) return;
    tracking_ = false;
    // The item's callback may remove this menu; the reference keeps it alive until the handler
    // returns.
    Ref<Menu> self(this);
    Ref<MenuItem> item = cancelled ? nullptr : Ref<MenuItem>(getItemForTouch(touch->getLocation()));
    // Compared before setCurrentItem clears current_. The item is also unselected before it is
    // activated, so a toggle unselects the sub-item that was pressed, not the next one.
    const bool releasedOnPressed = item && item == current_;
    setCurrentItem(nullptr);
    if (releasedOnPressed && enabled_) item->activate();
}

void Menu::onExit() {
    // Leaving the scene in mid-press drops the press, so no item stays selected when the menu
    // comes back.
    tracking_ = false;
    setCurrentItem(nullptr);
    Node::onExit();
}

} // namespace engine
