// A test page, never shipped: the exam screen's live pieces (the channel, the reconnect watcher,
// the invigilators' overrides with the resync, the clock and the security guards) mounted for the
// exam in local storage, against the exam server the build points at. A browser test seeds local
// storage with a signed-in student and a running session, drives the invigilator interface and
// reads what happened through `window.livePage`.
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import { MemoryRouter, Route, Routes } from "react-router";
import "../src/components/styles/global.css";
import { Time } from "../src/components/exam/clock/Time";
import { useLiveOverrides } from "../src/components/exam/live/useLiveOverrides";
import { useExamSecurity } from "../src/components/exam/security/useExamSecurity";
import { useSocketReconnectOnOnline } from "../src/components/hooks/useSocketReconnectOnOnline";
import { NotificationLayer } from "../src/components/portal/NotificationLayer";
import { setGraphQLClient } from "../src/components/query/client";
import { createGraphQLClient } from "../src/components/query/graphqlClient";
import { createLiveChannel, getConnectionStateSource, liveChannelSocket, type SessionFeed } from "../src/components/query/liveChannel";
import type { ConnectionState } from "../src/components/query/liveChannelState";
import { createAppStore, useAppSelector, type RootState } from "../src/store/Store";

interface LivePage {
  /** Every connection state in order, starting with the one at load. */
  states: ConnectionState[];
  /** "studentExamSession" messages received, accepted or not. */
  messages: number;
  /** Feeds delivered to the overrides, in order. */
  feeds: SessionFeed[];
  /** Hand-ins asked for by a force-submit. */
  forceSubmits: string[];
  online: boolean;
  state(): RootState;
  /** Closes the underlying transport as a dropped network would; the channel reconnects itself. */
  dropTransport(): void;
}

declare global {
  interface Window {
    livePage: LivePage;
  }
}

const store = createAppStore();
setGraphQLClient(createGraphQLClient());
const socket = createLiveChannel();
const source = getConnectionStateSource();

const page: LivePage = {
  states: [source.get()],
  messages: 0,
  feeds: [],
  forceSubmits: [],
  online: navigator.onLine,
  state: () => store.getState(),
  dropTransport: () => void liveChannelSocket().then((real) => real.io.engine?.close()),
};
window.livePage = page;
source.subscribe((state) => page.states.push(state));
socket.on("studentExamSession", () => {
  page.messages += 1;
});

function LiveExam() {
  const exam = useAppSelector((state) => state.exam.exam);
  const paused = useAppSelector((state) => state.exam.paused);
  // Stands for the exam screen's submission: once asked, it stays on its way.
  const [submitting, setSubmitting] = useState(false);
  const online = useSocketReconnectOnOnline();
  useEffect(() => {
    page.online = online;
  }, [online]);
  const { feed } = useLiveOverrides({
    sessionId: exam.sessionId,
    examTypeId: exam.examTypeId,
    submitting,
    onForceSubmit: (status) => {
      page.forceSubmits.push(status);
      setSubmitting(true);
    },
  });
  useEffect(() => {
    page.feeds.push(feed);
  }, [feed]);
  useExamSecurity({
    settings: exam.settings?.security,
    sessionId: exam.sessionId,
    onAutoSubmitted: () => setSubmitting(true),
  });
  return (
    <main style={{ padding: "1rem", display: "grid", gap: "1rem", maxWidth: "28rem" }}>
      <Time stopped={submitting} />
      <p data-testid="paused">{paused ? "paused" : "running"}</p>
      <div id="editor" contentEditable suppressContentEditableWarning style={{ minHeight: "3rem", border: "1px solid" }} />
    </main>
  );
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <Provider store={store}>
      <MemoryRouter initialEntries={["/exam"]}>
        <NotificationLayer />
        <Routes>
          <Route path="/exam" element={<LiveExam />} />
          <Route path="/result" element={<p>result</p>} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
}
