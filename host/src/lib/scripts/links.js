// Runs in the app's page before any of its own scripts. Links meant for a new window go to the
// desktop's default handler, never into the app's window.
(() => {
  "use strict";

  const external = new Set(["http:", "https:", "mailto:", "tel:"]);

  function nearestAnchor(event) {
    for (const node of event.composedPath()) {
      if (node instanceof Element && node.localName === "a") return node;
    }
    return null;
  }

  function addressOf(anchor) {
    const href = anchor.href;
    // SVG anchors carry an animated string instead of a text.
    return href && typeof href === "object" ? href.baseVal : href;
  }

  // Bubbling to the window, so a page that handles the click itself has done so by now.
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = nearestAnchor(event);
    if (!anchor || !anchor.hasAttribute("href")) return;
    const target = anchor.getAttribute("target");
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;

    let url;
    try {
      url = new URL(addressOf(anchor), document.baseURI);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;

    event.preventDefault();
    window.__CBT_BRIDGE__.invoke("plugin:opener|open_url", { url: url.href }).catch((error) => {
      console.error("Opening a link failed:", error);
    });
  });
})();
