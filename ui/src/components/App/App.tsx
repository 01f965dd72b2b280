import { lazy, Suspense } from "react";
import { BrowserRouter, Navigate, Route, Routes } from "react-router";
import SignIn from "../login/SignIn";
import { ExamGuideGate } from "../guide/ExamGuideGate";
import { UpdateNotice } from "../ui/UpdateNotice";
import { useSocketReconnectOnOnline } from "../hooks/useSocketReconnectOnOnline";
import { BackStepTracker } from "../hooks/useBackStepLock";
import { ExamRoute, PrivateRoute } from "./guards";
import { RouteFocus } from "./RouteFocus";

// Sign-in is in the first script; every other screen loads when first needed, so the first screen
// does not wait for the exam screen's code.
const DashboardScreen = lazy(() => import("../dashboard/DashboardScreen"));
const ExamBriefing = lazy(() => import("../exam/ExamBriefing"));
const ExamScreen = lazy(() => import("../exam/ExamScreen"));
const ResultScreen = lazy(() => import("../result/ResultScreen"));
const SettingsScreen = lazy(() => import("../settings/SettingsScreen"));
const MyResults = lazy(() => import("../myResults/MyResults"));
const PracticeEntry = lazy(() => import("../practice/PracticeEntry"));
const PracticeSetup = lazy(() => import("../practice/PracticeSetup"));
const PracticeResult = lazy(() => import("../practice/PracticeResult"));

/** The screen routes with their guards; any other address goes to "/", replacing it. */
export function AppRoutes() {
  return (
    <Suspense fallback={null}>
      <Routes>
        <Route path="/" element={<SignIn />} />
        <Route path="/dashboard" element={<PrivateRoute><DashboardScreen /></PrivateRoute>} />
        <Route path="/briefing" element={<ExamRoute><ExamBriefing /></ExamRoute>} />
        <Route path="/exam" element={<ExamRoute><ExamScreen /></ExamRoute>} />
        <Route path="/result" element={<PrivateRoute><ResultScreen /></PrivateRoute>} />
        <Route path="/settings" element={<PrivateRoute><SettingsScreen /></PrivateRoute>} />
        <Route path="/my-results" element={<PrivateRoute><MyResults /></PrivateRoute>} />
        <Route path="/my-results/:sessionId" element={<PrivateRoute><MyResults /></PrivateRoute>} />
        <Route path="/practice" element={<PrivateRoute><PracticeEntry /></PrivateRoute>} />
        <Route path="/practice-setup" element={<PrivateRoute><PracticeSetup /></PrivateRoute>} />
        <Route path="/practice-result" element={<PrivateRoute><PracticeResult /></PrivateRoute>} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    </Suspense>
  );
}

/** The application: the reconnect-on-online watcher, then the router with the always-mounted pieces. */
export function App() {
  useSocketReconnectOnOnline();
  return (
    <BrowserRouter>
      <BackStepTracker />
      <RouteFocus />
      <AppRoutes />
      <UpdateNotice />
      <ExamGuideGate />
    </BrowserRouter>
  );
}
