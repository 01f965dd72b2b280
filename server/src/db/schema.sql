-- The store of the exam server. Settings objects are kept as JSON in the shape the
-- client reads them, so that a setting added to the schema needs no migration here.

CREATE TABLE IF NOT EXISTS education_systems (
  name TEXT PRIMARY KEY COLLATE NOCASE,
  classes_json TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS schools (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  logo TEXT,
  education_system TEXT NOT NULL REFERENCES education_systems(name)
);

CREATE TABLE IF NOT EXISTS classes (
  id TEXT PRIMARY KEY,
  school_id TEXT NOT NULL REFERENCES schools(id),
  class_index INTEGER NOT NULL,
  section TEXT
);

CREATE TABLE IF NOT EXISTS subjects (
  id TEXT PRIMARY KEY,
  school_id TEXT NOT NULL REFERENCES schools(id),
  name TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS students (
  id TEXT PRIMARY KEY,
  school_id TEXT NOT NULL REFERENCES schools(id),
  student_id TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  image TEXT,
  dob TEXT,
  sex TEXT,
  department TEXT,
  class_id TEXT REFERENCES classes(id),
  is_external INTEGER NOT NULL DEFAULT 0,
  has_seen_exam_guide INTEGER NOT NULL DEFAULT 0,
  fees_owed INTEGER NOT NULL DEFAULT 0,
  auto_advance INTEGER NOT NULL DEFAULT 1,
  ask_about_auto_advance INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS student_subjects (
  student_id TEXT NOT NULL REFERENCES students(id),
  subject_id TEXT NOT NULL REFERENCES subjects(id),
  PRIMARY KEY (student_id, subject_id)
);

-- Bearer tokens are kept only as their SHA-256, so a copy of the database signs nobody in.
CREATE TABLE IF NOT EXISTS auth_tokens (
  token_hash TEXT PRIMARY KEY,
  student_id TEXT NOT NULL REFERENCES students(id),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS exams (
  id TEXT PRIMARY KEY,
  school_id TEXT NOT NULL REFERENCES schools(id),
  name TEXT NOT NULL,
  instructions TEXT,
  category TEXT NOT NULL DEFAULT 'REGULAR',
  target_class TEXT,
  cass_id TEXT,
  cass_name TEXT,
  term_id TEXT,
  term_name TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  is_finalized INTEGER NOT NULL DEFAULT 0,
  accept_responses INTEGER NOT NULL DEFAULT 1,
  settings_json TEXT NOT NULL,
  -- results of a SCHEDULED release come out at release_at, or when results_released is set
  release_at INTEGER,
  results_released INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS exam_approvals (
  exam_id TEXT NOT NULL REFERENCES exams(id),
  student_id TEXT NOT NULL REFERENCES students(id),
  PRIMARY KEY (exam_id, student_id)
);

CREATE TABLE IF NOT EXISTS exam_types (
  id TEXT PRIMARY KEY,
  exam_id TEXT NOT NULL REFERENCES exams(id),
  type TEXT NOT NULL,
  time_allowed INTEGER NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1,
  position INTEGER NOT NULL DEFAULT 0,
  settings_json TEXT,
  opens_at INTEGER,
  closes_at INTEGER
);

CREATE TABLE IF NOT EXISTS subject_papers (
  id TEXT PRIMARY KEY,
  exam_type_id TEXT NOT NULL REFERENCES exam_types(id),
  subject_id TEXT NOT NULL REFERENCES subjects(id),
  paper TEXT NOT NULL,
  instructions TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS sections (
  id TEXT PRIMARY KEY,
  subject_paper_id TEXT NOT NULL REFERENCES subject_papers(id),
  name TEXT,
  instructions TEXT,
  passage TEXT,
  passage_image TEXT,
  type TEXT NOT NULL DEFAULT 'MCQ',
  elective_answer_count INTEGER,
  position INTEGER NOT NULL DEFAULT 0
);

-- Exam questions belong to a section; question-bank questions (section_id NULL) feed practice.
CREATE TABLE IF NOT EXISTS questions (
  id TEXT PRIMARY KEY,
  section_id TEXT REFERENCES sections(id),
  subject_id TEXT NOT NULL REFERENCES subjects(id),
  question TEXT NOT NULL,
  options_json TEXT,
  question_type TEXT NOT NULL,
  points REAL NOT NULL DEFAULT 1,
  compulsory INTEGER NOT NULL DEFAULT 1,
  difficulty TEXT,
  image TEXT,
  topic TEXT,
  video TEXT,
  correct_answer TEXT,
  explanation TEXT,
  class_name TEXT,
  flagged INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS questions_by_section ON questions(section_id, position);
CREATE INDEX IF NOT EXISTS questions_bank ON questions(subject_id) WHERE section_id IS NULL;

-- Exam codes are secrets handed to walk-up candidates: stored as their SHA-256.
CREATE TABLE IF NOT EXISTS exam_codes (
  code_hash TEXT PRIMARY KEY,
  exam_type_id TEXT NOT NULL REFERENCES exam_types(id),
  student_id TEXT REFERENCES students(id),
  redeemed_at INTEGER
);

CREATE TABLE IF NOT EXISTS session_overrides (
  student_id TEXT NOT NULL REFERENCES students(id),
  exam_type_id TEXT NOT NULL REFERENCES exam_types(id),
  extra_time INTEGER,
  attempt_limit INTEGER,
  allow_access INTEGER,
  PRIMARY KEY (student_id, exam_type_id)
);

CREATE TABLE IF NOT EXISTS exam_sessions (
  id TEXT PRIMARY KEY,
  student_id TEXT NOT NULL REFERENCES students(id),
  exam_id TEXT NOT NULL REFERENCES exams(id),
  exam_type_id TEXT NOT NULL REFERENCES exam_types(id),
  attempt_number INTEGER NOT NULL,
  status TEXT NOT NULL,
  shuffle_seed INTEGER NOT NULL,
  time_allowed_secs INTEGER NOT NULL,
  extra_time_secs INTEGER NOT NULL DEFAULT 0,
  time_used_secs INTEGER NOT NULL DEFAULT 0,
  -- seconds used when the client last received the session's figures; the client reports
  -- seconds counted from that point, so the server adds the two
  used_base_secs INTEGER NOT NULL DEFAULT 0,
  responses_json TEXT NOT NULL DEFAULT '[]',
  last_target_json TEXT,
  questions_answered INTEGER NOT NULL DEFAULT 0,
  total_questions INTEGER NOT NULL DEFAULT 0,
  violations INTEGER NOT NULL DEFAULT 0,
  handed_in_by TEXT,
  student_handed_in INTEGER NOT NULL DEFAULT 0,
  time_taken_secs INTEGER,
  created_at INTEGER NOT NULL,
  began_at INTEGER,
  -- the server's own clock: when an invigilator's pause began (NULL when not paused), and the
  -- whole milliseconds of the pauses already ended; the allowed time runs from began_at without them
  paused_at INTEGER,
  paused_ms INTEGER NOT NULL DEFAULT 0,
  submitted_at INTEGER,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_by_student_type ON exam_sessions(student_id, exam_type_id, attempt_number);
CREATE INDEX IF NOT EXISTS sessions_by_type_status ON exam_sessions(exam_type_id, status);

CREATE TABLE IF NOT EXISTS grades (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES exam_sessions(id),
  student_id TEXT NOT NULL REFERENCES students(id),
  subject_paper_id TEXT NOT NULL REFERENCES subject_papers(id),
  subject_name TEXT NOT NULL,
  attempts INTEGER NOT NULL,
  score REAL NOT NULL,
  total_points REAL NOT NULL,
  total_questions INTEGER NOT NULL,
  percentage REAL NOT NULL,
  -- APPROVED, or IN_REVIEW once a question of the paper has been reported faulty
  review_status TEXT NOT NULL DEFAULT 'APPROVED',
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS grades_by_session ON grades(session_id);
CREATE INDEX IF NOT EXISTS grades_by_paper ON grades(subject_paper_id);

-- A teacher's mark of a written answer; until one exists the answer is pending.
CREATE TABLE IF NOT EXISTS marks (
  session_id TEXT NOT NULL REFERENCES exam_sessions(id),
  question_id TEXT NOT NULL REFERENCES questions(id),
  score REAL NOT NULL,
  feedback TEXT,
  PRIMARY KEY (session_id, question_id)
);

CREATE TABLE IF NOT EXISTS violations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL REFERENCES exam_sessions(id),
  type TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS question_flags (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  question_id TEXT NOT NULL REFERENCES questions(id),
  student_id TEXT NOT NULL REFERENCES students(id),
  session_id TEXT REFERENCES exam_sessions(id),
  context TEXT NOT NULL,
  comment TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

-- Failed sign-ins and code redemptions per key (an account, a code, a source address), shared by
-- every process on the database.
CREATE TABLE IF NOT EXISTS throttle_entries (
  key TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  not_before INTEGER NOT NULL,
  last_failure INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS throttle_by_last_failure ON throttle_entries(last_failure);

-- Bank questions a student was given in a generated practice: the only ones they may report.
CREATE TABLE IF NOT EXISTS practice_given (
  student_id TEXT NOT NULL REFERENCES students(id),
  question_id TEXT NOT NULL REFERENCES questions(id),
  given_at INTEGER NOT NULL,
  PRIMARY KEY (student_id, question_id)
) WITHOUT ROWID;
