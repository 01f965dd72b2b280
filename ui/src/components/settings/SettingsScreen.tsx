import { useNavigate } from "react-router";
import { useAppSelector } from "../../store/Store";
import { StudentDetails } from "../dashboard/StudentDetails";
import { reopenExamGuide } from "../guide/reopenExamGuide";
import { useExamPreferences } from "../hooks/useExamPreferences";
import "../styles/settings/Settings.css";
import { Svg } from "../ui/icons";
import { SettingsSwitch } from "./SettingsSwitch";

const ArrowLeftIcon = () => (
  <Svg>
    <path d="M19 12H5M12 19l-7-7 7-7" />
  </Svg>
);

/** The student's own exam choices, saved to their account. */
export default function SettingsScreen() {
  const navigate = useNavigate();
  const { preferences, update, loading } = useExamPreferences();
  const externalCandidate = useAppSelector((state) => state.student.student.isExternalCandidate === true);
  // A failed save shows nothing: the switch keeps the new value until the server's answer replaces it.
  const toggle = (field: keyof typeof preferences) => void update({ [field]: !preferences[field] });

  return (
    <div className="settings" data-screen="Settings">
      <StudentDetails />
      <main className="settings-main">
        <div className="settings-content">
          <button type="button" className="settings-back" onClick={() => void navigate("/dashboard")}>
            <ArrowLeftIcon /> Back to dashboard
          </button>
          <header>
            <h1>Settings</h1>
            <p className="settings-intro">These are saved to your account, so they work on any computer you sign in at.</p>
          </header>

          <section className="settings-card" aria-labelledby="settings-answering">
            <h2 id="settings-answering">Answering questions</h2>
            <SettingsSwitch
              label="Move to the next question after I choose an answer"
              help="Only after the first answer to a question. Written answers never move on by themselves."
              on={preferences.autoAdvance}
              onToggle={() => toggle("autoAdvance")}
            />
            <SettingsSwitch
              label="Ask me about this during exams"
              help="After a few answers, you're asked whether to keep moving on. Turned off when you choose “Never show this again”."
              on={preferences.askAboutAutoAdvance}
              onToggle={() => toggle("askAboutAutoAdvance")}
            />
            {loading && <p className="settings-loading">Loading your settings…</p>}
          </section>

          <section className="settings-card" aria-labelledby="settings-tutorial">
            <h2 id="settings-tutorial">Tutorial</h2>
            {externalCandidate ? (
              <p className="settings-row settings-note">The tutorial always opens for exam-code candidates.</p>
            ) : (
              <SettingsSwitch
                label="Skip the app's tutorial when I sign in"
                help="The tutorial shows how the exam screen works. Turn this off to see it again next time you sign in."
                on={preferences.skipTutorial}
                onToggle={() => toggle("skipTutorial")}
              />
            )}
            <div className="settings-row">
              <div className="settings-row-text">
                <span className="settings-label">Watch the tutorial now</span>
                <span className="settings-help">Doesn&apos;t change the setting above.</span>
              </div>
              <button type="button" className="settings-watch" onClick={reopenExamGuide}>
                Watch
              </button>
            </div>
          </section>
        </div>
      </main>
    </div>
  );
}
