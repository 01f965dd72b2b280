import type { ReactNode } from "react";
import { Navigate } from "react-router";
import { readToken } from "../../store/persistence";
import { useAppSelector } from "../../store/Store";

/** Guard P: a stored token and a student record (an empty record counts), else "/". */
export function PrivateRoute({ children }: { children: ReactNode }) {
  const student = useAppSelector((state) => state.student.student);
  if (readToken() === "" || student === null || student === undefined) return <Navigate to="/" replace />;
  return <>{children}</>;
}

/** Guard E: guard P, then an exam meta with a name, else "/dashboard". */
export function ExamRoute({ children }: { children: ReactNode }) {
  const name = useAppSelector((state) => state.exam.exam.name);
  return (
    <PrivateRoute>
      {typeof name === "string" && name !== "" ? children : <Navigate to="/dashboard" replace />}
    </PrivateRoute>
  );
}
