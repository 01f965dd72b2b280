// A test page, never shipped: draws the shared surfaces in a chosen state so browser tests can
// look at them. The state comes from the address, e.g. ?notice=error&message=Failed or ?paused=1.
import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import { MemoryRouter } from "react-router";
import "../src/components/styles/global.css";
import { CrashScreen } from "../src/components/ErrorBoundary/ErrorBoundary";
import { NotificationLayer } from "../src/components/portal/NotificationLayer";
import { StatusCard } from "../src/components/portal/StatusCard";
import { setPaused } from "../src/store/ExamStore";
import { setNotification, type NotificationKind } from "../src/store/NotificationStore";
import { setStatus, type StatusType } from "../src/store/PortalStore";
import { createAppStore } from "../src/store/Store";

const params = new URLSearchParams(location.search);
const store = createAppStore(undefined);
const notice = params.get("notice") as NotificationKind | null;
if (notice) store.dispatch(setNotification({ result: notice, message: params.get("message") ?? "" }));
if (params.get("paused")) store.dispatch(setPaused(true));
const status = params.get("status") as StatusType | null;
if (status) store.dispatch(setStatus({ message: params.get("message") ?? "", type: status }));

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    params.get("crash") ? (
      <CrashScreen />
    ) : (
      <Provider store={store}>
        <MemoryRouter initialEntries={[params.get("path") ?? "/exam"]}>
          <main style={{ height: "100%", background: "var(--secondary)", color: "var(--text-1)", padding: "6rem 2rem" }}>
            <h1>Sample screen</h1>
            <p>Content below the shared surfaces.</p>
          </main>
          <NotificationLayer />
          <StatusCard onMain={() => {}} onCancel={() => {}} countdownSecs={Number(params.get("countdown") ?? 10)} />
        </MemoryRouter>
      </Provider>
    )
  );
}
