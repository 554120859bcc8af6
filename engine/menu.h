#pragma once
// Menus: a node that holds tappable items and hears touches for all of them.
//
// A Menu fills the design area from (0, 0) like a layer; its items are its children, placed
// in its space. One swallowing touch listener finds the front-most enabled, visible item whose
// bounding box holds the touch and claims the touch for it; the item's callback runs when the
// finger lifts over the same item. Items are ordinary nodes and run actions like any node.

#include "engine/events.h"
#include "engine/node.h"
#include "engine/sprite.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Node* sender)>;

    static MenuItem* create(Callback callback = {});
    MenuItem();
    std::string className() const override { return "MenuItem"; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Runs the callback (nothing when the item is disabled).
    virtual void activate();
    // The finger went down on / left the item.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    // A disabled item ignores touches.
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

  private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item that shows a node (its normal picture); its content size is that node's size.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normalImage, Callback callback = {});
    std::string className() const override { return "MenuItemSprite"; }
    std::string pictureName() const override;

    void setNormalImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    // Opacity and colour go to the picture, so fades on the item show.
    void setOpacity(uint8_t opacity) override;
    void setColor(Color3B color) override;

  private:
    Node* normal_ = nullptr; // a child
};

// An item that shows an asset picture. A missing picture gives an empty item (size 0).
class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normalImage, Callback callback = {});
    std::string className() const override { return "MenuItemImage"; }
};

// An item that cycles through sub-items: a tap selects the next one, then runs the callback
// (the sender is the toggle). The sub-item of the selected index is the one shown.
class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* createWithCallback(Callback callback, std::initializer_list<MenuItem*> items);
    std::string className() const override { return "MenuItemToggle"; }
    std::string pictureName() const override;

    void addSubItem(MenuItem* item);
    const std::vector<Ref<MenuItem>>& getSubItems() const { return items_; }
    // Shows the sub-item at index (ignored outside the list).
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t opacity) override;

  private:
    void showSelected();

    std::vector<Ref<MenuItem>> items_;
    unsigned index_ = 0;
    MenuItem* shown_ = nullptr;
};

class Menu : public Node {
  public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items> static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    Menu();
    ~Menu() override;
    std::string className() const override { return "Menu"; }

    // Off: no item reacts; a press in progress is dropped.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The front-most enabled, visible item whose bounding box holds the world point, or null.
    MenuItem* getItemForTouch(Vec2 worldPoint) const;

    void onExit() override;

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    void setCurrentItem(MenuItem* item);

    Ref<EventListenerTouchOneByOne> listener_;
    Ref<MenuItem> current_; // the item under the finger
    bool tracking_ = false;
    bool enabled_ = true;
};

} // namespace engine
