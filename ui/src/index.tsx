import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import "./components/styles/global.css";
import { App } from "./components/App/App";
import { ErrorBoundary } from "./components/ErrorBoundary/ErrorBoundary";
import { preloadGraphQLClient } from "./components/query/client";
import { createLiveChannel } from "./components/query/liveChannel";
import { createAppStore } from "./store/Store";

// Start-up order: styles and fonts (imported above), the store from local storage, the view tree;
// then, once the first screen has been drawn, the GraphQL client and the live connection, whose
// code is fetched apart so that it does not hold up that first screen.
const store = createAppStore();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <ErrorBoundary>
      <Provider store={store}>
        <App />
      </Provider>
    </ErrorBoundary>,
  );
}

// The page's own resources loaded, then a frame and a task: the first screen has been painted by
// the time these start, and they do not compete with its images and fonts. A page that is not
// shown gets no frames, so a plain timer starts them too, whichever comes first.
let started = false;
const startNetwork = () => {
  if (started) return;
  started = true;
  preloadGraphQLClient();
  createLiveChannel();
};
const afterNextFrame = () => requestAnimationFrame(() => setTimeout(startNetwork, 0));
if (document.readyState === "complete") afterNextFrame();
else window.addEventListener("load", afterNextFrame, { once: true });
setTimeout(startNetwork, 3000);
