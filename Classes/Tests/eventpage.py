# Window 34's event page as the shop-event cases reach it: the drag from the shop's edge and the
# main tab of the event page, and the purchase row and ceremony presenter they tap after it. Points
# are half pixels of a W x H frame, y from the top, as the player's scenario takes them; rectangles
# are in anchor space (0..1 of the screen) from the prefabs' anchors.
import json

from prefabanchors import anchors, child, inside


def load(assets, path):
    return json.load(open(assets + "/Resources/" + path))


def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]


class EventPage:
    def __init__(self, assets, W, H):
        self.assets, self.W, self.H = assets, W, H
        strip = anchors(child(load(assets, "Ui/ShopEdge.prefab.json"), "Edge"))
        self.panel = child(load(assets, "Menus/Window34.prefab.json"), "Panel")
        self.tabs = inside(anchors(self.panel), anchors(child(self.panel, "MainTabs")))
        self.points = {"edge_from": self.point([(strip[0][0] + strip[1][0]) / 2, 0.5]), "edge_to": self.point([0.6, 0.5]),
                       "tab1": self.point(centre(self.tab("Tab1")))}

    def point(self, f):
        return "%.2f %.2f" % (f[0] * self.W / 2, (1 - f[1]) * self.H / 2)

    def tab(self, name):
        return inside(self.tabs, anchors(child(child(self.panel, "MainTabs"), name)))

    def page(self, name="Page1"):
        """A page's node and its rectangle."""
        node = child(self.panel, name)
        return node, inside(anchors(self.panel), anchors(node))

    def purchase_row(self):
        """The purchase dialog's first row (content 66 in window 10)."""
        ppanel = child(load(self.assets, "Menus/Window10.prefab.json"), "Panel")
        content = inside(anchors(ppanel), anchors(child(ppanel, "Content")))
        return inside(content, anchors(child(load(self.assets, "Menus/Content66.prefab.json"), "RowOne")))

    def ceremony(self, button):
        """Window 26's presenters' middle in pixels, the canvas unit (the scaler matches the height), and the
        points of the left card and of the presenter's named button about that middle."""
        ceremony = load(self.assets, "Menus/Window26.prefab.json")
        scaler = next(c for c in ceremony["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
        unit = self.H / float(scaler["m_ReferenceResolution"][1])
        cc = child(ceremony, "Content")
        (x0, y0), (x1, y1) = inside(anchors(cc), anchors(child(cc, "Presenters")))
        mx, my = (x0 + x1) / 2 * self.W, (1 - (y0 + y1) / 2) * self.H
        presenter = child(child(cc, "Presenters"), "Presenter")
        rect = next(c for c in child(presenter, button)["components"] if c["class"] == "RectTransform")
        ax, ay = rect["m_AnchoredPosition"]
        left = "%.2f %.2f" % ((mx - 380 * unit) / 2, (my + 50 * unit) / 2)
        return mx, my, unit, left, "%.2f %.2f" % ((mx + ax * unit) / 2, (my - ay * unit) / 2)

    def write(self, work, points):
        """Each point into its own file of the working folder, the page's three with them."""
        for name, value in dict(self.points, **points).items():
            open(work + "/" + name, "w").write(value + "\n")


def write_card_offer_points(assets, work, W, H, button):
    """The card cases' points: the page's three, the event page's offers, the purchase row, and the left card and
    the presenter's named button of window 26 (files "offers", "row", "left", "button"); the presenters' middle and
    the canvas unit back."""
    page = EventPage(assets, W, H)
    node, page1 = page.page("Page1")
    offers = inside(page1, anchors(child(node, "Offers")))
    mx, my, unit, left, pressed = page.ceremony(button)
    page.write(work, {"offers": page.point(centre(offers)), "row": page.point(centre(page.purchase_row())), "left": left, "button": pressed})
    return mx, my, unit
