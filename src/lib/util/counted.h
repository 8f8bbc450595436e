#pragma once
// CCounted<T>: counts the live objects of a class. A class that derives from
// CCounted<itself> raises one process-wide integer in every constructor and lowers
// it in its destructor; T::NumInstances() reads it. The count is a plain integer:
// objects of a counted class are made and destroyed on one thread.

template <class T>
class CCounted {
 public:
  static int NumInstances() { return s_numInstances; }

 protected:
  CCounted() { ++s_numInstances; }
  CCounted(const CCounted&) { ++s_numInstances; }
  CCounted& operator=(const CCounted&) = default;
  ~CCounted() { --s_numInstances; }

 private:
  static inline int s_numInstances = 0;
};
