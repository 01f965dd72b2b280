import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { Provider } from "react-redux";
import { MemoryRouter } from "react-router";
import { createAppStore, type AppStore } from "../../src/store/Store";

/** Mounts `ui` with a fresh store (built from the current local storage) and a router at `path`. */
export function renderWithStore(ui: ReactElement, { path = "/", store }: { path?: string; store?: AppStore } = {}) {
  const appStore = store ?? createAppStore(localStorage);
  const view = render(
    <Provider store={appStore}>
      <MemoryRouter initialEntries={[path]}>{ui}</MemoryRouter>
    </Provider>,
  );
  return { store: appStore, ...view };
}
