import { useState } from "react";
import { useNavigate } from "react-router";
import { selectStudent } from "../../store/selectors";
import { useAppDispatch, useAppSelector } from "../../store/Store";
import { className, FullName, GetAge, NameCase } from "../../helpers/casing";
import { countAnswersLostByLogout, logoutSequence } from "../login/logout";
import "../styles/dashboard/StudentDetails.css";
import { PersonIcon } from "../ui/icons";
import { LogoutConfirm } from "./LogoutConfirm";

/** The signed-in student's panel: photo, name, personal details and the way out. */
export function StudentDetails() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const student = useAppSelector(selectStudent);
  // Answers that never reached the server would go with the local storage: the student is asked first.
  const [losing, setLosing] = useState(0);
  const logOut = () => void logoutSequence(navigate, dispatch);
  const askToLogOut = () => {
    const count = countAnswersLostByLogout();
    if (count > 0) setLosing(count);
    else logOut();
  };
  const rows: [string, string][] = [
    ["Full Name:", FullName(student)],
    ["Age:", student.dob ? String(GetAge(student.dob)) : ""],
    ["Sex:", NameCase(student.sex)],
    ["Class:", className(student, student.class?.class?.class)],
    ["Department:", student.department ? NameCase(student.department) : ""],
  ];

  return (
    <aside className="student-details">
      <button type="button" className="student-logout" onClick={askToLogOut}>
        Logout
      </button>
      {losing > 0 ? <LogoutConfirm count={losing} onConfirm={logOut} onCancel={() => setLosing(0)} /> : null}
      {student.image ? (
        <img className="student-photo" src={student.image} alt="Student pic" />
      ) : (
        <div className="student-photo student-photo-empty" role="img" aria-label="Student pic">
          <PersonIcon size="6rem" />
        </div>
      )}
      <p className="student-name">{FullName(student)}</p>
      <h3>Personal Details</h3>
      <dl className="student-rows">
        {rows.map(([label, value]) => (
          <div key={label} className="student-row">
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </aside>
  );
}
